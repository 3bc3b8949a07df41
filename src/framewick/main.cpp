#include "framewick/FramewickMain.h"

int main(int argc, char *argv[])
{
    return runFramewick(argc, argv, nullptr);
}
