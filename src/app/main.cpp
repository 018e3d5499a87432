/*
 * Builds the application from the process arguments and returns the result of InitInstance as the
 * exit status.
 */
#include "app/PelloraApp.h"

int main(int argc, char** argv) {
    nelumo::CPelloraApp app(argc, argv);
    return app.InitInstance();
}
