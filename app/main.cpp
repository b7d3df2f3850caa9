/*
 * Process entry point; passes the arguments unchanged and returns runProcessEntry's status.
 */
#include "app/ProcessEntry.h"

int main(int argc, char** argv) {
    return marvolen::app::runProcessEntry(argc, argv);
}
