/*
 * Draws a one-line status on a terminal. update throttles calls against m_lastShown using the
 * clock. show rewrites the line after a carriage return and pads over a longer earlier line. clear
 * blanks the line and resets both the width and the time, so the next update is shown at once. The
 * default constructor binds all this to standard error and a timer shared by the whole process.
 */
#include "tools/terminal_progress.h"

#include <QElapsedTimer>

#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vardel {

namespace {

constexpr qint64 kInterval = 100; // ms between two lines a user can still read

// Reads the width with TIOCGWINSZ; when the call fails or reports zero columns, 80 is assumed.
int terminalColumns(int fd)
{
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

} // namespace

TerminalProgress::TerminalProgress()
    : TerminalProgress(
          isatty(STDERR_FILENO) != 0, terminalColumns(STDERR_FILENO),
          [](const QByteArray &bytes) {
              std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
              std::fflush(stderr);
          },
          [] {
              // The static timer is shared by every instance and starts on the first call, so the
              // first reading is near 0.
              static QElapsedTimer timer;
              if (!timer.isValid())
                  timer.start();
              return timer.elapsed();
          })
{
}

TerminalProgress::TerminalProgress(bool terminal, int columns, Writer writer, Clock clock)
    : m_terminal(terminal), m_columns(columns > 1 ? columns : 80), m_writer(std::move(writer)),
      m_clock(std::move(clock))
{
}

TerminalProgress::~TerminalProgress()
{
    clear();
}

void TerminalProgress::update(const QString &text, bool now)
{
    if (!m_terminal)
        return;
    const qint64 at = m_clock();
    // A value of -1 means nothing has been shown, so the first update always passes. Example:
    // after showing a line at 1000, an update at 1050 is skipped and one at 1100 is shown.
    if (!now && m_lastShown >= 0 && at - m_lastShown < kInterval)
        return;
    m_lastShown = at;
    show(text);
}

void TerminalProgress::show(const QString &text)
{
    // The last column stays free: some terminals wrap as soon as it is written.
    const QString line = text.left(m_columns - 1);
    QByteArray bytes = "\r" + line.toUtf8();
    const int width = int(line.size());
    // Example: 20 characters shown before and 12 now gives the line, 8 spaces, '\r' and the line
    // again, which leaves the cursor just after the new text.
    if (width < m_shownWidth)
        bytes += QByteArray(m_shownWidth - width, ' ') + "\r" + line.toUtf8();
    m_shownWidth = width;
    m_writer(bytes);
}

void TerminalProgress::clear()
{
    // When nothing is on screen nothing is written, so output that is not a terminal stays silent.
    if (!m_terminal || m_shownWidth == 0)
        return;
    m_writer("\r" + QByteArray(m_shownWidth, ' ') + "\r");
    m_shownWidth = 0;
    m_lastShown = -1;
}

} // namespace vardel
