// The one application object of the program.
#include "app/PalApp.h"

CPalApp theApp;
