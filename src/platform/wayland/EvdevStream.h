#pragma once

#include <linux/input.h>

#include <bitset>
#include <vector>

#include "EvdevInput.h"

// Decodes the event records of one evdev device (or a pipe that carries them) from a
// non-blocking descriptor it owns. A frame's changes count once its SYN_REPORT arrives; after
// SYN_DROPPED the rest of the frame is dropped and the keys are read again from the device
// (from a pipe, which cannot tell, every key held is let go, so no modifier stays stuck).
// Keys and buttons go down and up in turn: a key reported down twice counts once.
class EvdevStream {
public:
    /// Takes ownership of the descriptor.
    explicit EvdevStream(int fd);
    ~EvdevStream();
    EvdevStream(const EvdevStream&) = delete;
    EvdevStream& operator=(const EvdevStream&) = delete;

    int fd() const { return m_fd; }
    /// False once the device went away (end of file, read error) and the descriptor closed.
    bool isOpen() const { return m_fd >= 0; }
    /// Reads what is there and returns the changes of the frames it completes; when the device
    /// went away, ends with the release of every key it held.
    std::vector<EvdevInput> read();

private:
    void handle(const input_event& record, std::vector<EvdevInput>& out);
    void commitFrame(std::vector<EvdevInput>& out);
    void resynchronise(std::vector<EvdevInput>& out);
    void setKey(int code, bool down, std::vector<EvdevInput>& out);
    void close(std::vector<EvdevInput>& out);

    int m_fd;
    std::vector<char> m_partial;  // the start of a record split across reads
    std::vector<EvdevInput> m_frame;
    bool m_dropping = false;
    std::bitset<KEY_CNT> m_down;
};
