// peak_rss OUT KILL_AFTER CMD ARGS...: runs CMD (its output to /dev/null), sends it SIGTERM
// after KILL_AFTER seconds when that is positive, and writes "SECONDS MAXRSS_KIB STATUS" to OUT.
// A small process of its own, because a child's peak RSS counts the memory of whoever spawned
// it until its exec.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    double killAfter = std::atof(argv[2]);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1), dup2(null, 2);
        execv(argv[3], argv + 3);
        _exit(127);
    }
    if (killAfter > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(killAfter));
        kill(pid, SIGTERM);
    }
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    FILE* out = std::fopen(argv[1], "w");
    if (!out) return 1;
    std::fprintf(out, "%.6f %ld %d\n", s, ru.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : 128);
    std::fclose(out);
    return 0;
}
