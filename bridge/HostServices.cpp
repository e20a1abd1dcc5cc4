/*
 * Keeps the installed host in one pointer and picks the default desktop host whenever that pointer
 * is null.
 */
#include "bridge/HostServices.h"

#include "bridge/DesktopHost.h"

namespace morvek {

namespace {
HostServices* installedHost = nullptr;
}

void setHostServices(HostServices* host) { installedHost = host; }

HostServices& hostServices() { return installedHost ? *installedHost : defaultDesktopHost(); }

}  // namespace morvek
