// zef-usb: the program. WinMain reads the arguments from the process's own command line.
#include "app/program/ProgramEntry.h"

int main()
{
    char noCommandLine[] = "";
    return WinMain(GetModuleHandleW(nullptr), nullptr, noCommandLine, SW_SHOWDEFAULT);
}
