// The editor's copy of the free-angle rotation dialog, from the control's source: the same
// dialog, its preview handed over by the caller instead of made from a control's picture.
#define MIROVEL_ROTATE_DLG_EDITOR
#include "imagectl/RotateAngleDlg.cpp"
#undef MIROVEL_ROTATE_DLG_EDITOR
