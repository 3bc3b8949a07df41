#include "GlintarControl.h"

int main(int argc, char *argv[])
{
    return runGlintarControl(argc, argv);
}
