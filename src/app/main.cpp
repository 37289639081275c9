#include "app/viewer_app.h"

int main(int argc, char** argv) {
    peekar::CViewerApp app(argc, argv);
    return app.Run();
}
