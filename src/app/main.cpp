#include <csignal>
#include <cstdio>

#include "app/display_check.h"
#include "app/viewer_app.h"

int main(int argc, char** argv) {
    // Past a file-size limit a write fails with EFBIG and the user is told,
    // instead of the program being killed.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::string problem = peekar::DisplayProblem();
    if (!problem.empty()) {
        std::fprintf(stderr, "peekar: %s; start it under a virtual display with: xvfb-run -a %s\n", problem.c_str(),
                     argc > 0 ? argv[0] : "peekar");
        return 1;
    }
    peekar::CViewerApp app(argc, argv);
    return app.Run();
}
