#include "X11EventThread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cstdint>

X11EventThread::X11EventThread(QObject* parent)
    : QThread(parent), m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

X11EventThread::~X11EventThread() {
    finish();
    if (m_wakeFd >= 0) {
        close(m_wakeFd);
    }
}

void X11EventThread::wake() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
}

void X11EventThread::finish() {
    m_finishing = true;
    wake();
    wait();
}

void X11EventThread::run() {
    if (!m_connection.isValid() || m_wakeFd < 0) {
        return;
    }
    xcb_connection_t* c = m_connection.get();
    while (!m_finishing) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            handleEvent(event);
            std::free(event);
        }
        if (xcb_connection_has_error(c)) {
            return;
        }
        queueDrained();
        // Requests made while draining may have queued events that poll() cannot see.
        if (xcb_generic_event_t* event = xcb_poll_for_queued_event(c)) {
            handleEvent(event);
            std::free(event);
            continue;
        }
        std::array<pollfd, 2> fds{{{xcb_get_file_descriptor(c), POLLIN, 0}, {m_wakeFd, POLLIN, 0}}};
        if (poll(fds.data(), fds.size(), -1) < 0) {
            continue;  // interrupted by a signal
        }
        if (fds[1].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = read(m_wakeFd, &count, sizeof count);
        }
    }
}
