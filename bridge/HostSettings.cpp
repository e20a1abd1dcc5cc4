/*
 * Builds the tagged store link, maps web-view keys to pages and percent-encodes text for use in a
 * URL.
 */
#include "bridge/HostSettings.h"

#include <cstdio>

namespace morvek {

std::string storeLink() {
    std::string link = STORE_PAGE_URL;
    link += "?id=";
    link += STORE_APP_ID;
    for (const char* key : {"utm_source", "utm_medium", "utm_campaign"}) {
        link += '&';
        link += key;
        link += '=';
        link += SHARE_CAMPAIGN;
    }
    return link;
}

std::string webPageForKey(const std::string& key) {
    if (key == WEB_KEY_APP_INFO) return APP_INFO_URL;
    return {};
}

std::string percentEncode(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 3);
    // The unsigned type matters: as a negative char, byte 0xE3 would widen to FFFFFFE3 instead of
    // giving "%E3".
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            // Holds '%', two hex digits and the terminating zero.
            char buffer[4];
            std::snprintf(buffer, sizeof buffer, "%%%02X", c);
            out += buffer;
        }
    }
    return out;
}

}  // namespace morvek
