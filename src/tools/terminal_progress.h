#pragma once
// A status line for long work of the admin command: on a terminal each update rewrites one
// line (carriage return), a few times a second at most, and `clear` erases it before other
// output; when the stream is not a terminal (a file, a pipe, a cron job's mail) nothing at all
// is written.

#include <QByteArray>
#include <QString>
#include <functional>

namespace vardel {

class TerminalProgress
{
public:
    // Receives the bytes for the terminal.
    using Writer = std::function<void(const QByteArray &)>;
    // Milliseconds on a steady clock.
    using Clock = std::function<qint64()>;

    // Standard error, when it is a terminal.
    TerminalProgress();
    // `terminal` false: quiet. `columns`: the terminal's width (a longer line is cut, as a
    // wrapped one could not be rewritten).
    TerminalProgress(bool terminal, int columns, Writer writer, Clock clock);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress &) = delete;
    TerminalProgress &operator=(const TerminalProgress &) = delete;

    bool active() const { return m_terminal; }
    // Shows `text`; skipped when the last line was shown less than 100 ms ago, unless `now`.
    void update(const QString &text, bool now = false);
    // Erases the line (the next output starts on a clean line).
    void clear();

private:
    void show(const QString &text);

    bool m_terminal = false;
    int m_columns = 80;
    Writer m_writer;
    Clock m_clock;
    qint64 m_lastShown = -1;
    int m_shownWidth = 0;
};

} // namespace vardel
