// zef-sim: the simulated Zef USB wind controller (see SimApp.h for its usage).
#include "SimApp.h"

int main(int argc, char** argv)
{
    korvex::zefsim::SimApp app;
    return app.run(argc, argv);
}
