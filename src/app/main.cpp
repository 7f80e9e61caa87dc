/*
 * Hands the command line to runPelmora and returns its exit code.
 */
#include "app/Application.h"

int main(int argc, char *argv[])
{
    return runPelmora(argc, argv);
}
