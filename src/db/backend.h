#pragma once
// The seam between the access layer and a database engine. The layer hands an engine the
// statement text as the system wrote it (Oracle SQL) and the bound values; each engine makes
// it run there with Oracle's results and returns the rows fully fetched.

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

class QDateTime;

namespace vardel::db {

// The kinds a column can have, as the layer reads them back.
enum class FieldKind
{
    Integer,
    Number,
    Text,
    Date
};

struct ColumnInfo
{
    QString name;                     // upper-cased, as Oracle names unquoted columns
    FieldKind kind = FieldKind::Text; //
    int size = 0;                     // declared width of a text column, 0 when unknown
};

// How a row holds one value.
enum class ValueType : quint8
{
    Null,
    Integer, // qint64
    Number,  // double; in a Date column the day number (see ResultBuffer)
    Text     // UTF-8
};

// Rows of a result, fetched in full, held compactly: each row is one run of eight-byte values
// with a type byte each, rows are kept in blocks, and texts are kept once as UTF-8 in a store
// of their own, a text that repeats in a column (row and column names, formats) or in the row
// (a value shown beside the column it comes from) being shared by the rows that hold it.
// A Date column holds a day number (days and fractions of a day from 30 December 1899), or the
// text of a value that is no day.
//
// The values read back are those written; texts come back as QStrings made on reading, the
// last few of each column shared. Not for use from more than one thread at a time.
class ResultBuffer
{
public:
    std::vector<ColumnInfo> columns;

    ResultBuffer();
    ~ResultBuffer();
    ResultBuffer(ResultBuffer &&other) noexcept;
    ResultBuffer &operator=(ResultBuffer &&other) noexcept;
    ResultBuffer(const ResultBuffer &) = delete;
    ResultBuffer &operator=(const ResultBuffer &) = delete;

    qsizetype rowCount() const { return m_rowCount; }
    int columnIndex(const QString &name) const; // without regard to case; -1 when absent
    // Drops the rows and the columns.
    void clear();

    // --- reading ---
    // One value where it lies: its type and its eight bytes.
    struct Cell
    {
        ValueType type = ValueType::Null;
        quint64 bits = 0;

        bool isNull() const { return type == ValueType::Null; }
        qint64 integer() const { return qint64(bits); }
        double number() const
        {
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return d;
        }
        // A text's bytes.
        QByteArrayView utf8() const
        {
            const char *entry = reinterpret_cast<const char *>(quintptr(bits));
            quint32 size;
            std::memcpy(&size, entry, sizeof size);
            return QByteArrayView(entry + sizeof size, qsizetype(size));
        }
    };
    Cell cell(qsizetype row, int column) const
    {
        const size_t at = slotIndex(row, column);
        const Block &b = m_blocks[size_t(row) >> m_blockShift];
        return {b.types[at], b.slots[at]};
    }
    ValueType type(qsizetype row, int column) const { return cell(row, column).type; }
    bool isNull(qsizetype row, int column) const { return cell(row, column).isNull(); }
    // The text of a Text value of `column`, or the decimal digits of an Integer value (the
    // last few texts made for each column are shared).
    QString text(const Cell &cell, int column) const;
    // A value as a QVariant: null, qint64, double or QString.
    QVariant value(qsizetype row, int column) const;

    // --- filling (the backends) ---
    // A row's values while it is written; every value starts null.
    struct Row
    {
        quint64 *slots;
        ValueType *types;
        void setInteger(int column, qint64 v) const
        {
            types[column] = ValueType::Integer;
            slots[column] = quint64(v);
        }
        void setNumber(int column, double v) const
        {
            types[column] = ValueType::Number;
            std::memcpy(&slots[column], &v, sizeof v);
        }
    };
    // Sets the columns (before the first row); the rows are dropped.
    void setColumns(std::vector<ColumnInfo> columns);
    // Room for `rows` rows more (a backend that knows its row count).
    void reserveRows(qsizetype rows);
    Row appendRow();
    void setText(Row row, int column, const char *utf8, qsizetype size);
    // Sets a value given as a QVariant: null, an integer, a number, a date (a day number in a
    // Date column) or anything else as its text.
    void setValue(Row row, int column, const QVariant &value);
    Row rowAt(qsizetype row);

    // --- editing (data sets) ---
    void setValue(qsizetype row, int column, const QVariant &value)
    {
        setValue(rowAt(row), column, value);
    }
    // A new row of null values before row `position` (rowCount(): at the end).
    void insertRow(qsizetype position);
    void removeRow(qsizetype row);
    // Cuts the trailing blanks off the texts of `column`.
    void trimTrailingBlanks(int column);

private:
    struct Block
    {
        std::unique_ptr<quint64[]> storage; // the slots, then the type bytes
        quint64 *slots = nullptr;
        ValueType *types = nullptr;
    };
    struct ColumnState; // what a column remembers about its texts
    struct TextCache;   // QStrings made of a column's recent texts

    size_t slotIndex(qsizetype row, int column) const
    {
        return (size_t(row) & m_blockMask) * m_columnCount + size_t(column);
    }
    void addBlock();
    const char *storeText(const char *utf8, qsizetype size);
    void copyRow(qsizetype from, qsizetype to);

    size_t m_columnCount = 0;
    unsigned m_blockShift = 0;
    size_t m_blockMask = 0;
    qsizetype m_rowCount = 0;
    std::vector<Block> m_blocks;
    // The text store: chunks that never move, so a value can point at its text.
    std::vector<std::unique_ptr<char[]>> m_chunks;
    char *m_chunkFree = nullptr;
    size_t m_chunkLeft = 0;
    const char *m_lastRowText = nullptr; // the last text written into the row being filled
    std::vector<ColumnState> m_columnStates;
    mutable std::vector<TextCache> m_textCaches;
    mutable quint64 m_lastTextKey = 0; // the text made last, where it lies
    mutable QString m_lastText;
};

// The day number of a moment (days since 30 December 1899, the fraction its wall-clock time).
double daysFromDateTime(const QDateTime &moment);

// A value bound to a placeholder ":NAME" of a statement.
struct BoundValue
{
    QString name;   // without the colon
    QVariant value; // null, qint64, double, QString, QDate or QDateTime
};

class Backend
{
public:
    virtual ~Backend() = default;

    // Runs one statement. When `result` is given and the statement returns rows, they are all
    // fetched into it (its columns are set even when there is no row). Throws EOracleError.
    virtual void execute(const QString &statement, const std::vector<BoundValue> &binds,
                         ResultBuffer *result) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // True while a transaction holds uncommitted work (or was declared read-write).
    virtual bool inTransaction() const = 0;
    // The rowid of the row the last INSERT added.
    virtual QVariant lastInsertRowId() const = 0;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    virtual qint64 rowsAffected() const = 0;
    // While set, `handler` is called every `intervalMs` (0: as often as the engine can) while a
    // long statement runs, so a window can repaint; it must not use the database. An engine
    // that cannot interrupt its statements never calls it. An empty handler removes it.
    virtual void setBusyHandler(std::function<void()> handler, int intervalMs)
    {
        (void)handler;
        (void)intervalMs;
    }
};

struct LogonParameters
{
    QString database;
    QString username;
    QString password;
    // Called every few tens of milliseconds while a server is being reached (the window keeps
    // painting); empty: the wait is silent.
    std::function<void()> whileWaiting;
};

// Connects to the database named by the logon parameters: a file path or "sqlite:PATH" is the
// embedded database, "postgresql://..." a server, anything else an Oracle name reached through
// an installed Qt driver. Throws EOracleError with a clear text when that is not possible.
std::unique_ptr<Backend> connectBackend(const LogonParameters &logon);

// True when connectBackend takes `name` (without "sqlite:") for the path of an embedded
// database file.
bool isEmbeddedDatabasePath(const QString &name);

} // namespace vardel::db
