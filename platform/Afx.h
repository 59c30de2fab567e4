// The platform layer as a whole: what the program's own code includes.
#pragma once

#include "platform/base/WinTypes.h"
#if __has_include("platform/base/Base.h")
#include "platform/base/Base.h"
#endif
#if __has_include("platform/gdi/Gdi.h")
#include "platform/gdi/Gdi.h"
#endif
#if __has_include("platform/window/Window.h")
#include "platform/window/Window.h"
#endif
#if __has_include("platform/window/Dialogs.h")
#include "platform/window/Dialogs.h"
#endif
#if __has_include("platform/ole/Ole.h")
#include "platform/ole/Ole.h"
#endif
#if __has_include("platform/shell/Shell.h")
#include "platform/shell/Shell.h"
#endif
#if __has_include("platform/print/Print.h")
#include "platform/print/Print.h"
#endif
