// The build step that registers staged control modules: "mirovel-regsvr [-u] module...".
#include "platform/ole/Module.h"

int main(int argc, char** argv) { return AfxOleRegisterServerCommand(argc, argv); }
