/*
 * Stores fetched rows for the database layer and picks the engine for a logon. ResultBuffer keeps
 * each row as eight-byte slots with one type byte per column, inside blocks of a power-of-two row
 * count. Each text is a length-prefixed UTF-8 entry in chunks that never move, so a slot can hold
 * the entry's address. A backend calls setColumns first, then fills each row through the Row that
 * appendRow returns. Repeated texts in a column or within a row share one entry, and reading turns
 * them into QStrings through small per-column caches. connectBackend tests the database name in a
 * fixed order and returns an embedded, server or Qt SQL driver backend.
 */
#include "db/backend.h"

#include "common/errors.h"
#include "common/formats.h"
#include "db/pg_backend.h"
#include "db/qt_backend.h"
#include "db/schema.h"
#include "db/sqlite_backend.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlDatabase>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <utility>

namespace vardel::db {

// --- result buffer ---------------------------------------------------------------------------

namespace {

// Rows per block: a power of two near 128 KiB of values per block.
unsigned blockShiftFor(size_t columns)
{
    // Each value costs its eight-byte slot plus one type byte, so 10 columns make 90 bytes a row;
    // a row without columns counts as one column so the size is never zero.
    const size_t rowBytes = std::max<size_t>(1, columns) * (sizeof(quint64) + 1);
    // The shift grows while twice as many rows still fit in 128 KiB, up to 16. With 90-byte rows
    // it passes 9 (1024 rows, 92160 bytes) and stops at 10, since 2048 rows would take 184320
    // bytes. Wide rows still get 64 rows a block, however many bytes that takes.
    unsigned shift = 6;
    while (shift < 16 && (size_t(2) << shift) * rowBytes <= 128 * 1024)
        ++shift;
    return shift;
}

// Texts are stored in chunks of this size (a longer text gets a chunk of its own).
constexpr size_t kChunkBytes = 256 * 1024;

// Reads the 32-bit length in front of a stored text; memcpy keeps the read free of alignment and
// aliasing rules.
quint32 entrySize(const char *entry)
{
    quint32 size;
    std::memcpy(&size, entry, sizeof size);
    return size;
}

} // namespace

struct ResultBuffer::ColumnState
{
    // Texts that repeat within a column are stored once: the last few distinct texts are
    // remembered, and a column whose texts hardly repeat stops looking.
    std::array<const char *, 8> recent = {};
    // Counts every entry written to recent; the slot used is next modulo 8, so the newest entry
    // sits at next - 1.
    size_t next = 0;
    // lookups counts setText calls made while interning and hits those that found a remembered
    // entry; together they decide when interning stops.
    qint64 lookups = 0;
    qint64 hits = 0;
    bool interning = true;
    // Set when any text written into the column ends in a blank, so trimTrailingBlanks can skip
    // columns that have none.
    bool trailingBlank = false;
};

struct ResultBuffer::TextCache
{
    // Four remembered QStrings, each keyed by the cell's type and its eight bytes (a text's entry
    // address, or an Integer's value); the slot to overwrite is next modulo 4.
    std::array<ValueType, 4> types = {};
    std::array<quint64, 4> keys = {};
    std::array<QString, 4> texts;
    size_t next = 0;
    // A column whose texts are hardly ever read again stops keeping them.
    qint64 lookups = 0;
    qint64 hits = 0;
    bool keeping = true;
};

ResultBuffer::ResultBuffer() = default;
ResultBuffer::~ResultBuffer() = default;
ResultBuffer::ResultBuffer(ResultBuffer &&other) noexcept
{
    *this = std::move(other);
}

ResultBuffer &ResultBuffer::operator=(ResultBuffer &&other) noexcept
{
    if (this == &other)
        return *this;
    columns = std::move(other.columns);
    m_columnCount = std::exchange(other.m_columnCount, 0);
    m_blockShift = std::exchange(other.m_blockShift, 0);
    m_blockMask = std::exchange(other.m_blockMask, 0);
    m_rowCount = std::exchange(other.m_rowCount, 0);
    // Chunks move with their unique_ptrs, so the text entries stay where they were and the
    // addresses held in the moved slots and caches still point into live storage.
    m_blocks = std::move(other.m_blocks);
    m_chunks = std::move(other.m_chunks);
    m_chunkFree = std::exchange(other.m_chunkFree, nullptr);
    m_chunkLeft = std::exchange(other.m_chunkLeft, 0);
    m_lastRowText = std::exchange(other.m_lastRowText, nullptr);
    m_columnStates = std::move(other.m_columnStates);
    m_textCaches = std::move(other.m_textCaches);
    m_lastTextKey = other.m_lastTextKey;
    m_lastText = std::move(other.m_lastText);
    // Clearing the source leaves it an empty buffer with no columns, usable again after
    // setColumns.
    other.clear();
    return *this;
}

int ResultBuffer::columnIndex(const QString &name) const
{
    // A linear, case-insensitive search; with two columns of the same name the first one is
    // returned.
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

bool isEmbeddedDatabasePath(const QString &name)
{
    // Any slash or backslash, a .db, .sqlite or .sqlite3 ending in any case, or a name that exists
    // as a file counts as a path.
    return name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
           name.endsWith(QLatin1StringView(".db"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1StringView(".sqlite"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1StringView(".sqlite3"), Qt::CaseInsensitive) ||
           QFileInfo::exists(name);
}

void ResultBuffer::clear()
{
    columns.clear();
    m_columnCount = 0;
    m_rowCount = 0;
    m_blocks.clear();
    m_chunks.clear();
    m_chunkFree = nullptr;
    m_chunkLeft = 0;
    m_lastRowText = nullptr;
    m_columnStates.clear();
    // The cached texts are keyed by where their text lay: they go with the store.
    m_textCaches.clear();
    m_lastTextKey = 0;
    m_lastText = QString();
}

void ResultBuffer::setColumns(std::vector<ColumnInfo> newColumns)
{
    // The old blocks were laid out for the old column count, so everything is dropped before the
    // new layout is set.
    clear();
    columns = std::move(newColumns);
    m_columnCount = columns.size();
    m_blockShift = blockShiftFor(m_columnCount);
    // The mask picks a row's place within its block: with shift 10 it is 1023, so row 2500 lies in
    // block 2 at place 452.
    m_blockMask = (size_t(1) << m_blockShift) - 1;
    m_columnStates.resize(m_columnCount);
    m_textCaches.resize(m_columnCount);
}

void ResultBuffer::addBlock()
{
    // A block holds rows × columns slots followed by one type byte a value, rounded up to whole
    // quint64s: 1024 rows of 10 columns make 10240 slots plus 1280 more for 10240 type bytes.
    const size_t rows = size_t(1) << m_blockShift;
    const size_t values = rows * m_columnCount;
    Block b;
    // Uninitialised: a value is written before it is read, and untouched pages of the last
    // block cost no memory.
    b.storage.reset(new quint64[values + (values + sizeof(quint64) - 1) / sizeof(quint64)]);
    b.slots = b.storage.get();
    // The type bytes start right after the last slot, so types[i] belongs to slots[i].
    b.types = reinterpret_cast<ValueType *>(b.slots + values);
    m_blocks.push_back(std::move(b));
}

void ResultBuffer::reserveRows(qsizetype rows)
{
    // Only the vector of block headers is reserved; block storage is still allocated by appendRow
    // as rows arrive.
    if (m_columnCount == 0 || rows <= 0)
        return;
    // Rounds up to whole blocks: with 1024 rows a block, an empty buffer reserving 1500 rows needs
    // (1500 + 1023) >> 10 = 2 blocks.
    const size_t blocks = (size_t(m_rowCount + rows) + m_blockMask) >> m_blockShift;
    m_blocks.reserve(blocks);
}

ResultBuffer::Row ResultBuffer::appendRow()
{
    // Sharing a text with the previous column holds only within one row, so the row's last text is
    // forgotten first.
    m_lastRowText = nullptr;
    // With no columns nothing is stored; the returned Row has null pointers and must not be
    // written.
    if (m_columnCount == 0) {
        ++m_rowCount;
        return {nullptr, nullptr};
    }
    // Rows are appended one at a time, so a new block is needed exactly when the row's block index
    // reaches the block count.
    if ((size_t(m_rowCount) >> m_blockShift) >= m_blocks.size())
        addBlock();
    Row row = rowAt(m_rowCount++);
    // ValueType::Null is zero, so one memset marks the row null; the slots keep whatever they held
    // until a value is set.
    std::memset(static_cast<void *>(row.types), 0, m_columnCount); // all null
    return row;
}

ResultBuffer::Row ResultBuffer::rowAt(qsizetype row)
{
    if (m_columnCount == 0)
        return {nullptr, nullptr};
    // The row's block must already be allocated; the index is not checked.
    Block &b = m_blocks[size_t(row) >> m_blockShift];
    const size_t at = slotIndex(row, 0);
    return {b.slots + at, b.types + at};
}

const char *ResultBuffer::storeText(const char *utf8, qsizetype size)
{
    // Each entry is a 32-bit length and then the bytes, padded to a multiple of four so the next
    // length stays aligned: a 5-byte text needs 12 bytes, an empty one 4.
    const size_t need = (sizeof(quint32) + size_t(size) + 3) & ~size_t(3);
    // When the entry does not fit, a new chunk is started and the rest of the old one goes unused;
    // a text longer than a chunk gets a chunk of exactly its own size.
    if (need > m_chunkLeft) {
        const size_t bytes = std::max(need, kChunkBytes);
        m_chunks.emplace_back(new char[bytes]);
        m_chunkFree = m_chunks.back().get();
        m_chunkLeft = bytes;
    }
    char *entry = m_chunkFree;
    const quint32 length = quint32(size);
    std::memcpy(entry, &length, sizeof length);
    if (size > 0)
        std::memcpy(entry + sizeof length, utf8, size_t(size));
    m_chunkFree += need;
    m_chunkLeft -= need;
    return entry;
}

void ResultBuffer::setText(Row row, int column, const char *utf8, qsizetype size)
{
    // Lengths are stored in 32 bits, so a longer text is refused with EOracleError before anything
    // is written.
    if (size > qsizetype(std::numeric_limits<quint32>::max()))
        throw EOracleError(QStringLiteral("Besedilo v rezultatu je predolgo."));
    // Compares a stored entry with the incoming bytes; a null pointer (an unused recent slot, or
    // no earlier text in the row) never matches.
    const auto same = [utf8, size](const char *entry) {
        return entry && entrySize(entry) == quint32(size) &&
               std::memcmp(entry + sizeof(quint32), utf8, size_t(size)) == 0;
    };
    ColumnState &state = m_columnStates[size_t(column)];
    // Recorded for every text, shared or not, so trimTrailingBlanks later knows the column needs a
    // pass.
    if (size > 0 && utf8[size - 1] == ' ')
        state.trailingBlank = true;
    const char *entry = nullptr;
    if (state.interning) {
        ++state.lookups;
        // Newest first: a text mostly repeats in the rows that follow.
        for (size_t n = 1; n <= state.recent.size() && !entry; ++n) {
            // next - n wraps round for a fresh column (0 - 1 is SIZE_MAX, which is 7 modulo 8), so
            // the index stays within the eight slots.
            const char *known = state.recent[(state.next - n) % state.recent.size()];
            if (same(known)) {
                entry = known;
                ++state.hits;
            }
        }
    }
    // Otherwise the text written just before in this row is tried, which catches a value repeated
    // beside the column it comes from.
    if (!entry && same(m_lastRowText))
        entry = m_lastRowText;
    if (!entry) {
        entry = storeText(utf8, size);
        if (state.interning) {
            // Interning is given up only on a miss, once 512 lookups have found fewer than a
            // quarter: 512 lookups with 127 hits gives 508 < 512 and stops it. Texts already
            // shared stay shared.
            if (state.lookups >= 512 && state.hits * 4 < state.lookups)
                state.interning = false;
            else
                state.recent[state.next++ % state.recent.size()] = entry;
        }
    }
    m_lastRowText = entry;
    row.types[column] = ValueType::Text;
    // The slot holds the entry's address, length prefix included, which Cell::utf8 and text() read
    // back.
    row.slots[column] = quint64(quintptr(entry));
}

void ResultBuffer::setValue(Row row, int column, const QVariant &value)
{
    // An invalid or null QVariant leaves the slot untouched and only marks the value null.
    if (!value.isValid() || value.isNull()) {
        row.types[column] = ValueType::Null;
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        row.setInteger(column, value.toLongLong());
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Unsigned values above the qint64 range are kept as doubles, losing precision rather than
        // turning negative.
        if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
            row.setInteger(column, value.toLongLong());
        else
            row.setNumber(column, value.toDouble());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        row.setNumber(column, value.toDouble());
        return;
    case QMetaType::QDate:
        // A QDate is taken at midnight, so 30 December 1899 stores 0.0 and the next day 1.0; dates
        // are stored as Number whatever the column's kind.
        row.setNumber(column, daysFromDateTime(QDateTime(value.toDate(), QTime(0, 0))));
        return;
    case QMetaType::QDateTime:
        row.setNumber(column, daysFromDateTime(value.toDateTime()));
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        setText(row, column, bytes.constData(), bytes.size());
        return;
    }
    default: {
        const QByteArray utf8 = value.toString().toUtf8();
        setText(row, column, utf8.constData(), utf8.size());
    }
    }
}

QString ResultBuffer::text(const Cell &cell, int column) const
{
    // A text shared by two columns of a row is made once for both.
    if (cell.type == ValueType::Text && cell.bits == m_lastTextKey)
        return m_lastText;
    TextCache &cache = m_textCaches[size_t(column)];
    if (cache.keeping) {
        ++cache.lookups;
        for (size_t i = 0; i < cache.keys.size(); ++i) {
            // Type and bits must both match, since an Integer's value could equal a text's
            // address.
            if (cache.keys[i] == cell.bits && cache.types[i] == cell.type) {
                ++cache.hits;
                return cache.texts[i];
            }
        }
        // Checked only on a miss: after 1024 lookups with fewer than one hit in eight, the column
        // stops caching and its QStrings are freed.
        if (cache.lookups >= 1024 && cache.hits * 8 < cache.lookups) {
            cache.keeping = false;
            cache.texts = {};
        }
    }
    QString text;
    if (cell.type == ValueType::Text) {
        const char *entry = reinterpret_cast<const char *>(quintptr(cell.bits));
        text = QString::fromUtf8(entry + sizeof(quint32), qsizetype(entrySize(entry)));
    } else {
        char digits[24];
        // to_chars writes the eight bytes as a decimal qint64; 24 bytes hold the 20 characters of
        // the longest value, -9223372036854775808.
        const auto end = std::to_chars(digits, digits + sizeof digits, cell.integer()).ptr;
        text = QString::fromLatin1(digits, end - digits);
    }
    if (cell.type == ValueType::Text) {
        m_lastTextKey = cell.bits;
        m_lastText = text;
    }
    if (!cache.keeping)
        return text;
    // The slots are overwritten in turn, so the fifth new text of a column replaces the first.
    const size_t slot = cache.next++ % cache.keys.size();
    cache.types[slot] = cell.type;
    cache.keys[slot] = cell.bits;
    cache.texts[slot] = text;
    return text;
}

QVariant ResultBuffer::value(qsizetype row, int column) const
{
    const Cell c = cell(row, column);
    switch (c.type) {
    case ValueType::Null:
        break;
    case ValueType::Integer:
        return QVariant(c.integer());
    case ValueType::Number:
        return QVariant(c.number());
    case ValueType::Text:
        return QVariant(text(c, column));
    }
    return {};
}

void ResultBuffer::copyRow(qsizetype from, qsizetype to)
{
    const Row source = rowAt(from);
    const Row target = rowAt(to);
    // Text slots are addresses, so after the copy both rows point at the same entry and no text is
    // duplicated.
    std::memcpy(target.slots, source.slots, m_columnCount * sizeof(quint64));
    std::memcpy(static_cast<void *>(target.types), source.types, m_columnCount);
}

void ResultBuffer::insertRow(qsizetype position)
{
    appendRow();
    if (m_columnCount == 0)
        return;
    // Rows move down from the end so none is overwritten before it is copied: with five rows and
    // position 2, rows 4, 3 and 2 go to 5, 4 and 3.
    for (qsizetype r = m_rowCount - 1; r > position; --r)
        copyRow(r - 1, r);
    // The row at position still holds copied values, so only its types are cleared to null; with
    // position equal to the old row count nothing was moved.
    std::memset(static_cast<void *>(rowAt(position).types), 0, m_columnCount);
}

void ResultBuffer::removeRow(qsizetype row)
{
    if (m_columnCount > 0) {
        for (qsizetype r = row; r + 1 < m_rowCount; ++r)
            copyRow(r + 1, r);
    }
    --m_rowCount;
    // A block is released once the count no longer reaches into it. With 1024 rows a block, going
    // from 1024 to 1023 rows frees the second block, while at 1024 rows it stays for the next
    // append.
    if (m_columnCount > 0 && (size_t(m_rowCount) >> m_blockShift) + 1 < m_blocks.size())
        m_blocks.pop_back();
}

void ResultBuffer::trimTrailingBlanks(int column)
{
    ColumnState &state = m_columnStates[size_t(column)];
    // Returns at once when no text written into this column ended in a blank.
    if (!state.trailingBlank)
        return;
    // A text may be shared with other rows and other columns: a trimmed copy takes its place
    // here only.
    const char *lastTrimmed = nullptr;
    const char *lastCopy = nullptr;
    for (qsizetype r = 0; r < m_rowCount; ++r) {
        Row row = rowAt(r);
        if (row.types[column] != ValueType::Text)
            continue;
        const char *entry = reinterpret_cast<const char *>(quintptr(row.slots[column]));
        const char *text = entry + sizeof(quint32);
        qsizetype size = entrySize(entry);
        // Empty texts and texts without a trailing blank keep their entry.
        if (size == 0 || text[size - 1] != ' ')
            continue;
        // Rows that follow one another sharing one entry also share one trimmed copy; an entry met
        // again after a different one is copied anew. 'AB  ' becomes 'AB', and a text of blanks
        // only becomes empty.
        if (entry != lastTrimmed) {
            while (size > 0 && text[size - 1] == ' ')
                --size;
            lastTrimmed = entry;
            lastCopy = storeText(text, size);
        }
        // Only this column's slot is repointed; the old entry stays in the store for any other row
        // or column that holds it.
        row.slots[column] = quint64(quintptr(lastCopy));
    }
    // The flag is cleared, so a second call does nothing until a new text with a trailing blank is
    // written.
    state.trailingBlank = false;
}

double daysFromDateTime(const QDateTime &moment)
{
    // The whole day number plus the clock time as a fraction of a day: 12:00 adds 0.5 and 06:00
    // adds 0.25.
    return double(dayNumber(moment.date())) + moment.time().msecsSinceStartOfDay() / 86400000.0;
}

std::unique_ptr<Backend> connectBackend(const LogonParameters &logon)
{
    const QString &name = logon.database;
    if (name.trimmed().isEmpty())
        throw EOracleError(QStringLiteral("Baza podatkov ni podana."));
    // An explicit prefix wins over every other test; mid(7) drops the seven characters of
    // "sqlite:".
    if (name.startsWith(QLatin1StringView("sqlite:"), Qt::CaseInsensitive))
        return openEmbeddedDatabase(name.mid(7));
    // Server names are tested before paths because a URL contains slashes, which
    // isEmbeddedDatabasePath would take for a path.
    if (isServerDatabaseName(name))
        return std::make_unique<PgBackend>(logon);
    if (isEmbeddedDatabasePath(name))
        return openEmbeddedDatabase(name);
    // An Oracle name: the OCI driver where a site has one, else an ODBC data source.
    if (QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI")))
        return std::make_unique<QtSqlBackend>(QStringLiteral("QOCI"), logon);
    // ODBC is tried only when the OCI driver is not installed.
    if (QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        return std::make_unique<QtSqlBackend>(QStringLiteral("QODBC"), logon);
    throw EOracleError(QStringLiteral("Povezava z bazo \"%1\" ni mogoča: na tej postaji ni "
                                      "gonilnika za Oracle (QOCI ali QODBC).")
                           .arg(name));
}

} // namespace vardel::db
