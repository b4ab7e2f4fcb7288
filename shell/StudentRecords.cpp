#include "shell/StudentRecords.h"

#include "layout/LabelNumbering.h"
#include "platform/Database.h"

#include <QByteArray>

#include <utility>
#include <vector>

namespace lumadex {

QStringList studentFieldCaptions(Connection& db)
{
    Recordset rs = db.query(QStringLiteral("select * from templete,templete2"));
    if (rs.eof())
        throw DbError(QStringLiteral("Tabel keterangan kosong"));
    QStringList captions;
    for (const QString& column : fieldCaptionColumns())
        captions << rs.text(column);
    return captions;
}

QString fieldCaptionsUnreadText(const QString& reason)
{
    return QStringLiteral("Keterangan field tidak dapat dibaca.\n") + reason;
}

QStringList studentColumnCaptions(const QStringList& fieldCaptions)
{
    QStringList captions = fieldCaptions.mid(0, 10);
    while (captions.size() < 10)
        captions << QString();
    captions << QStringLiteral("Filter");
    return captions;
}

QVector<ListView::Column> studentColumns(const QStringList& fieldCaptions, const int (&widthsTwips)[11])
{
    const QStringList captions = studentColumnCaptions(fieldCaptions);
    QVector<ListView::Column> columns;
    columns.reserve(StudentColumnCount);
    for (int i = 0; i < StudentColumnCount; ++i)
        columns.push_back({captions.at(i), widthsTwips[i]});
    return columns;
}

namespace {

// The texts of one column that repeat from row to row (religion, sex,
// class, filter group): a text met before is shared instead of made again,
// which keeps large lists small and quick to read. A column whose texts
// hardly repeat (numbers, names) stops being looked up.
class RepeatedTexts {
public:
    QString text(const RowReader& r, int pos)
    {
        const QByteArrayView bytes = r.utf8(pos);
        if (bytes.isEmpty())
            return r.text(pos); // NULL, "", or a value not stored as text
        if (!giveUp_) {
            for (const auto& [key, value] : seen_)
                if (key == bytes)
                    return value;
        }
        QString made = QString::fromUtf8(bytes);
        if (giveUp_)
            return made;
        if (seen_.size() < kKept)
            seen_.emplace_back(bytes.toByteArray(), made);
        else if (++misses_ > kMissesAllowed)
            giveUp_ = true;
        return made;
    }

private:
    static constexpr std::size_t kKept = 24;
    static constexpr int kMissesAllowed = 200;
    std::vector<std::pair<QByteArray, QString>> seen_;
    int misses_ = 0;
    bool giveUp_ = false;
};

} // namespace

std::vector<ListRow> studentRows(Connection& db, const QString& sql, const QVariantList& params)
{
    std::vector<ListRow> rows;
    RepeatedTexts columns[StudentColumnCount];
    db.forEachRow(sql, params, [&](const RowReader& r) {
        ListRow row;
        row.reserve(StudentColumnCount);
        for (int c = 0; c < StudentColumnCount; ++c)
            row << columns[c].text(r, c); // past the statement's columns: ""
        rows.push_back(std::move(row));
    });
    return rows;
}

} // namespace lumadex
