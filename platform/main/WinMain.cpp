// The program's entry point: runs the application object the program defines.
#include "platform/window/WinApp.h"

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
