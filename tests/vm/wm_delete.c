/* Asks a top-level window to close as a window manager does when its close button is pressed:
 * a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW, sent to the window itself with no
 * event mask (ICCCM 4.2.8.1). Refuses a window that does not take part in WM_DELETE_WINDOW,
 * since a window manager would not send it there either.
 *   wm-delete WINDOW_ID        (decimal or 0x hex, as xdotool prints it)
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: wm-delete WINDOW_ID\n");
        return 2;
    }
    char *end = NULL;
    errno = 0;
    const unsigned long id = strtoul(argv[1], &end, 0);
    if (errno || !end || *end || id == 0) {
        fprintf(stderr, "wm-delete: not a window id: %s\n", argv[1]);
        return 2;
    }
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "wm-delete: cannot open the display\n");
        return 1;
    }
    const Window window = (Window)id;
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);

    Atom *list = NULL;
    int count = 0;
    int takesPart = 0;
    if (XGetWMProtocols(display, window, &list, &count)) {
        for (int i = 0; i < count; ++i)
            takesPart |= list[i] == deleteWindow;
        XFree(list);
    }
    if (!takesPart) {
        fprintf(stderr, "wm-delete: window 0x%lx does not list WM_DELETE_WINDOW\n", id);
        XCloseDisplay(display);
        return 1;
    }

    XEvent event = {0};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)deleteWindow;
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    if (!sent) {
        fprintf(stderr, "wm-delete: sending to window 0x%lx failed\n", id);
        return 1;
    }
    return 0;
}
