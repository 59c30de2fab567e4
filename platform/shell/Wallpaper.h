// The desktop wallpaper. The setting lives in the current user's "Control Panel\desktop" key
// ("Wallpaper", "TileWallpaper": "1" tiled, "0" centred). Where XDG_CURRENT_DESKTOP names a
// desktop whose wallpaper setting is known and reachable, it is applied there too, and those two
// values read the desktop's own setting:
//   GNOME, Unity, Budgie   GSettings org.gnome.desktop.background
//   Cinnamon               GSettings org.cinnamon.desktop.background
//   MATE                   GSettings org.mate.background
//   Xfce                   xfconf, channel xfce4-desktop: every monitor's last-image
//   KDE Plasma             the Plasma shell's scripting interface on the session bus
// Elsewhere only the key changes.
#pragma once

#include "platform/base/String.h"

constexpr UINT SPI_SETDESKWALLPAPER = 20;
constexpr UINT SPIF_UPDATEINIFILE = 0x0001;
constexpr UINT SPIF_SENDWININICHANGE = 0x0002;

// SPI_SETDESKWALLPAPER only: pvParam is the picture's path (empty: no wallpaper), placed as the
// key's "TileWallpaper" says; SPIF_UPDATEINIFILE also stores the path as "Wallpaper". FALSE when
// the desktop refused the setting.
BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, LPVOID pvParam, UINT fWinIni);

// Whether the wallpaper reaches a desktop here.
BOOL MvDesktopKeepsWallpaper();
