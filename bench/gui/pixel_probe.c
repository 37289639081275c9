/* pixel_probe: watches one pixel of an X screen for bench/gui/run.
 *
 * Usage: pixel_probe X Y   (DISPLAY from the environment)
 * Reads one command per line on stdin and answers one line on stdout:
 *   near R G B TOL MS   polls the pixel at (X, Y) every 2 ms until every
 *                       channel is within TOL of (R, G, B), for at most MS
 *                       milliseconds; answers "T R G B" with T the time
 *                       (CLOCK_MONOTONIC seconds) of the first poll that saw
 *                       it, or "timeout R G B" with the last colour seen.
 *   get                 answers "T R G B" for the pixel now.
 * The pixel is read from the root window with XGetImage, as a screenshot
 * tool does: what is on the screen, whichever program drew it.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static void pixel(Display* d, Window root, int x, int y, int rgb[3]) {
    XImage* img = XGetImage(d, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) {
        rgb[0] = rgb[1] = rgb[2] = -1;
        return;
    }
    unsigned long p = XGetPixel(img, 0, 0);
    rgb[0] = (int)((p >> 16) & 0xFF);
    rgb[1] = (int)((p >> 8) & 0xFF);
    rgb[2] = (int)(p & 0xFF);
    XDestroyImage(img);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: pixel_probe X Y\n");
        return 2;
    }
    const int x = atoi(argv[1]);
    const int y = atoi(argv[2]);
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "pixel_probe: cannot open the display\n");
        return 1;
    }
    Window root = DefaultRootWindow(d);
    char line[256];
    setvbuf(stdout, NULL, _IOLBF, 0);
    while (fgets(line, sizeof line, stdin)) {
        int rgb[3];
        int r, g, b, tol, ms;
        if (strncmp(line, "get", 3) == 0) {
            pixel(d, root, x, y, rgb);
            printf("%.6f %d %d %d\n", now(), rgb[0], rgb[1], rgb[2]);
        } else if (sscanf(line, "near %d %d %d %d %d", &r, &g, &b, &tol, &ms) == 5) {
            const double end = now() + ms / 1000.0;
            for (;;) {
                pixel(d, root, x, y, rgb);
                const double t = now();
                if (abs(rgb[0] - r) <= tol && abs(rgb[1] - g) <= tol && abs(rgb[2] - b) <= tol) {
                    printf("%.6f %d %d %d\n", t, rgb[0], rgb[1], rgb[2]);
                    break;
                }
                if (t > end) {
                    printf("timeout %d %d %d\n", rgb[0], rgb[1], rgb[2]);
                    break;
                }
                struct timespec pause = {0, 2000000};
                nanosleep(&pause, NULL);
            }
        } else {
            printf("error\n");
        }
    }
    XCloseDisplay(d);
    return 0;
}
