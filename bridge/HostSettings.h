// Compiled-in addresses the host side uses: the game's store page (shared in tweets) and the
// pages behind the web-view keys.
#pragma once

#include <string>

namespace morvek {

// The application's identifier in the store.
inline constexpr const char* STORE_APP_ID = "com.morvek.quillbright";
inline constexpr const char* STORE_PAGE_URL = "https://play.google.com/store/apps/details";
// Every share link is tagged with this campaign value for utm_source, utm_medium and utm_campaign.
inline constexpr const char* SHARE_CAMPAIGN = "Share";

// The web-view key for the maker's app-information page.
inline constexpr const char* WEB_KEY_APP_INFO = "morvek_appinfo";
inline constexpr const char* APP_INFO_URL = "https://www.morvek.example/apps/";

// Where tweets are composed on the web; the text follows percent-encoded.
inline constexpr const char* TWEET_INTENT_URL = "https://twitter.com/intent/tweet?text=";

// The store page with id, utm_source, utm_medium and utm_campaign:
// ".../details?id=com.morvek.quillbright&utm_source=Share&utm_medium=Share&utm_campaign=Share".
std::string storeLink();
// The page a web-view key stands for, or empty text for an unknown key.
std::string webPageForKey(const std::string& key);
// RFC 3986 percent-encoding of UTF-8 text: unreserved characters stay, every other byte is %XX.
std::string percentEncode(const std::string& text);

}  // namespace morvek
