/* The least a program can do per step on a real HID device: hid_write one Run Step report,
 * hid_read its reply, again and again. Prints the whole time, the median and the 99th
 * percentile of one round trip, in nanoseconds:  usb_loop [STEPS]  */
#include <hidapi/hidapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static long long nowNs(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static int byValue(const void *a, const void *b) {
    const long long x = *(const long long *)a, y = *(const long long *)b;
    return (x > y) - (x < y);
}

int main(int argc, char **argv) {
    const int steps = argc > 1 ? atoi(argv[1]) : 1000;
    if (steps <= 0 || hid_init() != 0)
        return 2;
    hid_device *dev = hid_open(0x04D8, 0xFEF3, NULL);
    if (!dev) {
        fprintf(stderr, "usb_loop: no controller\n");
        return 1;
    }
    /* Run Step, power 1, 1 s (the device's time scale makes it answer at once), all channels. */
    const unsigned char out[9] = {0, 3, 1, 1, 0, 100, 20, 31, 0};
    unsigned char in[64];
    long long *times = malloc(sizeof *times * (size_t)steps);
    if (!times)
        return 2;
    const long long start = nowNs();
    for (int i = 0; i < steps; ++i) {
        const long long t0 = nowNs();
        if (hid_write(dev, out, sizeof out) != (int)sizeof out) {
            fprintf(stderr, "usb_loop: hid_write failed at step %d\n", i + 1);
            return 1;
        }
        int n;
        do /* only the Run Step reply ends the step, as in the program */
            n = hid_read_timeout(dev, in, sizeof in, 5000);
        while (n > 0 && in[0] != 3);
        if (n <= 0) {
            fprintf(stderr, "usb_loop: no reply to step %d\n", i + 1);
            return 1;
        }
        times[i] = nowNs() - t0;
    }
    const long long total = nowNs() - start;
    qsort(times, (size_t)steps, sizeof *times, byValue);
    printf("%lld %lld %lld\n", total, times[steps / 2], times[(steps - 1) * 99 / 100]);
    free(times);
    hid_close(dev);
    hid_exit();
    return 0;
}
