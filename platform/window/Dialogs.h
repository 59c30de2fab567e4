// Dialogs, standard controls and common dialogs of the window layer.
#pragma once

#include "platform/window/CommonDlg.h"
#include "platform/window/Ctrl.h"
#include "platform/window/CtrlDefs.h"
#include "platform/window/CtrlList.h"
#include "platform/window/ControlBar.h"
#include "platform/window/CtrlToolTip.h"
#include "platform/window/DataExchange.h"
#include "platform/window/Dialog.h"
#include "platform/window/ImageList.h"
#include "platform/window/ProgressDlg.h"
#include "platform/window/Tracker.h"
