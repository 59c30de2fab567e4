/*
 * Registers CPaneDialog's run-time class information, which IsKindOf and DYNAMIC_DOWNCAST rely on.
 */
#include "frame/PaneDialogs.h"

IMPLEMENT_DYNAMIC(CPaneDialog, CDialog)
