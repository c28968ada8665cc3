/*
 * Hands the process arguments to wWinMain and returns its exit status.
 */
#include "showroom/program_entry.h"

int main(int argc, char** argv) { return wWinMain(argc, argv); }
