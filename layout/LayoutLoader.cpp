#include "layout/LayoutLoader.h"

#include "platform/AppPaths.h"
#include "platform/IniFile.h"
#include "platform/Logging.h"
#include "platform/ShownPicture.h"

#include <QDir>
#include <QImage>

#include <cfloat>
#include <cmath>

namespace lumadex {

namespace {

// The table reads of one load: what could not be read goes into the report,
// and once a table is found locked the later ones are not tried.
struct TableReads {
    Connection* db = nullptr;
    LayoutLoadReport* report = nullptr;
    bool locked = false;
};

// The one row of a table, or none when the table cannot be read or is empty.
class TableRow {
public:
    TableRow(TableReads& reads, const QString& table)
    {
        std::optional<UnreadStore> unread;
        if (reads.locked) {
            qCInfo(lcStores) << "layout table" << table << "not tried: the database is locked";
            unread = UnreadStore{table, DbFault::Locked};
        } else {
            rs_ = readLayoutTable(reads.db, table, &unread);
            open_ = rs_.recordCount() > 0;
        }
        if (unread) {
            reads.locked = reads.locked || unread->fault == DbFault::Locked;
            if (reads.report)
                reads.report->unread << *unread;
        }
    }
    bool open() const { return open_; }

    // The value of a column by name; false when the row or column is missing.
    bool get(const QString& column, QVariant& out) const
    {
        if (!open_)
            return false;
        const int i = rs_.fieldIndex(column);
        if (i < 0)
            return false;
        out = rs_.row(0).at(i);
        return true;
    }
    // The value at a column position; false when there is no such column.
    bool at(int position, QVariant& out) const
    {
        if (!open_ || position < 0 || position >= rs_.fieldCount())
            return false;
        out = rs_.row(0).at(position);
        return true;
    }

private:
    Recordset rs_;
    bool open_ = false;
};

enum class Flag { Set, NotSet, Unreadable };

// A Yes/No value: Null counts as not set; a value that is no truth value
// cannot be tested.
Flag flagOf(const QVariant& v)
{
    if (v.isNull())
        return Flag::NotSet;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? Flag::Set : Flag::NotSet;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (ok)
        return d != 0 ? Flag::Set : Flag::NotSet;
    const QString t = v.toString().trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return Flag::Set;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return Flag::NotSet;
    return Flag::Unreadable;
}

bool numberOf(const QVariant& v, double& out)
{
    if (v.isNull())
        return false;
    bool ok = false;
    const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    out = d;
    return true;
}

// A single-precision number; values beyond its range cannot be converted.
bool singleOf(const QVariant& v, float& out)
{
    double d;
    if (!numberOf(v, d) || std::fabs(d) > FLT_MAX)
        return false;
    out = static_cast<float>(d);
    return true;
}

// A 32-bit colour value, rounded as a long integer conversion rounds.
bool colorOf(const QVariant& v, qint32& out)
{
    double d;
    if (!numberOf(v, d))
        return false;
    d = std::nearbyint(d);
    if (d < -2147483648.0 || d > 2147483647.0)
        return false;
    out = static_cast<qint32>(d);
    return true;
}

bool fontSizeOf(const QVariant& v, float& out)
{
    float f;
    if (!singleOf(v, f) || !(f > 0) || f > 2048)
        return false;
    out = f;
    return true;
}

bool fontNameOf(const QVariant& v, QString& out)
{
    if (v.isNull())
        return false;
    const QString t = v.toString();
    if (t.trimmed().isEmpty())
        return false;
    out = t;
    return true;
}

QString numberText(float v)
{
    return iniText(QVariant::fromValue(v));
}

// A settings number: a missing key gives the current value; an empty text
// or one that is not a number cannot be read.
bool settingNumber(const CardLayout& layout, const char* key, float current, float& out)
{
    bool ok = false;
    const double d = iniNumber(layout.readSetting(QString::fromLatin1(key), numberText(current)), &ok);
    if (!ok || std::fabs(d) > FLT_MAX)
        return false;
    out = static_cast<float>(d);
    return true;
}

// A settings whole number, rounded as a 16-bit conversion rounds.
bool settingWhole(const CardLayout& layout, const char* key, int current, int& out)
{
    bool ok = false;
    const double d = iniNumber(layout.readSetting(QString::fromLatin1(key), QString::number(current)), &ok);
    if (!ok)
        return false;
    const double r = std::nearbyint(d);
    if (r < -32768 || r > 32767)
        return false;
    out = static_cast<int>(r);
    return true;
}

// Width, height and alignment of a label from its three keys. In strict
// mode the first key that cannot be applied ends it.
bool loadLabelKeys(CardLayout& layout, const LabelNumber& n, bool strict)
{
    if (!n.hasSizeKeys())
        return true;
    const LabelId id = n.label;
    float w, h;
    if (settingNumber(layout, n.widthKey, layout.label(id).width, w) && w >= 0)
        layout.setLabelWidth(id, w);
    else if (strict)
        return false;
    if (settingNumber(layout, n.heightKey, layout.label(id).height, h) && h >= 0)
        layout.setLabelHeight(id, h);
    else if (strict)
        return false;
    int a;
    if (settingWhole(layout, n.alignKey, layout.label(id).alignment, a) && a >= AlignLeft && a <= AlignCenter)
        layout.setLabelAlignment(id, a);
    else if (strict)
        return false;
    return true;
}

// The nine attributes of a label from its row. Each is a step of its own:
// a flag that cannot be read counts as set, a value that cannot be read or
// converted is skipped. In strict mode the first step that fails ends it
// (a Null flag still counts as not set).
bool loadLabelColumns(CardLayout& layout, const TableRow& row, const LabelNumber& n, bool strict)
{
    const LabelId id = n.label;
    for (LayoutAttr a : kLayoutAttrs) {
        QVariant v;
        const bool read = row.get(n.column(a), v);
        if (isFlagAttr(a)) {
            const Flag f = read ? flagOf(v) : Flag::Unreadable;
            if (f == Flag::Unreadable && strict)
                return false;
            const bool on = f != Flag::NotSet;
            switch (a) {
            case LayoutAttr::Shown: layout.setLabelShown(id, on); break;
            case LayoutAttr::Bold: layout.setLabelBold(id, on); break;
            case LayoutAttr::Italic: layout.setLabelItalic(id, on); break;
            default: layout.setLabelUnderline(id, on); break;
            }
            continue;
        }
        bool ok = false;
        if (read) {
            switch (a) {
            case LayoutAttr::FontName: {
                QString name;
                if ((ok = fontNameOf(v, name)))
                    layout.setLabelFontName(id, name);
                break;
            }
            case LayoutAttr::Color: {
                qint32 c;
                if ((ok = colorOf(v, c)))
                    layout.setLabelColor(id, c);
                break;
            }
            case LayoutAttr::FontSize: {
                float s;
                if ((ok = fontSizeOf(v, s)))
                    layout.setLabelFontSize(id, s);
                break;
            }
            case LayoutAttr::Top: {
                float t;
                if ((ok = singleOf(v, t)))
                    layout.moveLabel(id, layout.label(id).left, t);
                break;
            }
            case LayoutAttr::Left: {
                float l;
                if ((ok = singleOf(v, l)))
                    layout.moveLabel(id, l, layout.label(id).top);
                break;
            }
            default: break;
            }
        }
        if (!ok && strict)
            return false;
    }
    return true;
}

void loadLabels(CardLayout& layout, const TableRow& row, LayoutTable table, int fromNumber, int toNumber)
{
    for (const LabelNumber& n : labelNumbering()) {
        if (n.table != table)
            continue;
        const int num = n.num().toInt();
        if (num < fromNumber || num > toNumber)
            continue;
        loadLabelColumns(layout, row, n, false);
        loadLabelKeys(layout, n, false);
    }
}

// A flag column of a picture element: Null not set, unreadable set.
bool pictureFlag(const TableRow& row, const char* column)
{
    QVariant v;
    if (!row.get(QString::fromLatin1(column), v))
        return true;
    return flagOf(v) != Flag::NotSet;
}

// A frame value that is a position (any number) or a size (not negative).
bool frameValue(const QVariant& v, bool isSize, float& out)
{
    float f;
    if (!singleOf(v, f) || (isSize && f < 0))
        return false;
    out = f;
    return true;
}

template <typename Frame>
void loadFrameFromRow(Frame& e, const TableRow& row, const PictureStore& s)
{
    QVariant v;
    float f;
    if (row.get(QString::fromLatin1(s.top), v) && frameValue(v, false, f)) e.top = f;
    if (row.get(QString::fromLatin1(s.left), v) && frameValue(v, false, f)) e.left = f;
    if (row.get(QString::fromLatin1(s.width), v) && frameValue(v, true, f)) e.width = f;
    if (row.get(QString::fromLatin1(s.height), v) && frameValue(v, true, f)) e.height = f;
}

void loadPictureFromRow(CardLayout& layout, const TableRow& row, PictureId id)
{
    const PictureStore& s = pictureStore(id);
    layout.setPictureShown(id, pictureFlag(row, s.show));
    loadFrameFromRow(layout.picture(id), row, s);
    if (s.border)
        layout.setPictureBorder(id, pictureFlag(row, s.border));
}

// A frame from four settings keys (left, top, width, height), each with the
// current value as its default.
template <typename Frame>
void loadFrameFromSettings(const CardLayout& layout, Frame& e, const char* left, const char* top,
                           const char* width, const char* height)
{
    float f;
    if (left && settingNumber(layout, left, e.left, f)) e.left = f;
    if (top && settingNumber(layout, top, e.top, f)) e.top = f;
    if (width && settingNumber(layout, width, e.width, f) && f >= 0) e.width = f;
    if (height && settingNumber(layout, height, e.height, f) && f >= 0) e.height = f;
}

void loadSettingsFlag(CardLayout& layout, PictureId id)
{
    int v;
    const PictureStore& s = pictureStore(id);
    if (settingWhole(layout, s.show, layout.picture(id).visible ? 1 : 0, v) && (v == 0 || v == 1))
        layout.setPictureShown(id, v == 1);
}

void loadCaptions(CardLayout& layout, TableReads& reads, CaptionTable table)
{
    const TableRow row(reads, captionTableName(table));
    for (const LabelNumber* n : captionMembers(table)) {
        QVariant v;
        // The caption of the class field is read by its name; every other
        // caption by its column position.
        const bool byName = table == CaptionTable::Templete2 && n->captionPosition == 0;
        const bool read = byName ? row.get(QString::fromLatin1(n->captionColumn), v) : row.at(n->captionPosition, v);
        if (read && !v.isNull())
            layout.setText(n->box, v.toString());
    }
}

QImage loadImage(const QString& fileName, QSize atMost)
{
    const QString path = QDir(imagesFolder()).filePath(fileName);
    DecodedPicture decoded = readShownPicture(path, atMost);
    if (decoded.image.isNull())
        qCInfo(lcStores) << "card picture" << path << "not read:" << decoded.reason;
    return std::move(decoded.image);
}

bool loadExtraFieldsFrom(CardLayout& layout, TableReads& reads)
{
    const TableRow row(reads, layoutTableName(LayoutTable::Ukuran3));
    if (!row.open())
        return false;
    std::vector<const LabelNumber*> members;
    for (const LabelNumber& n : labelNumbering())
        if (n.table == LayoutTable::Ukuran3)
            members.push_back(&n);
    for (const LabelNumber* n : members)
        if (!loadLabelColumns(layout, row, *n, true)) {
            qCInfo(lcStores) << "extra fields stop at label" << n->num() << ": a value of its columns in"
                             << layoutTableName(LayoutTable::Ukuran3) << "cannot be read";
            return false;
        }
    for (const LabelNumber* n : members)
        if (!loadLabelKeys(layout, *n, true)) {
            qCInfo(lcStores) << "extra fields stop at label" << n->num() << ": one of its settings keys cannot be read";
            return false;
        }
    return true;
}

// Whether the database holds the table; true when that cannot be told.
bool tableThere(Connection& db, const QString& table)
{
    try {
        return db.hasTable(table);
    } catch (const std::exception&) {
        return true;
    }
}

QString faultText(const std::optional<DbFault>& fault)
{
    return fault ? databaseFaultText(*fault) : QStringLiteral("Database tidak terbuka.");
}

} // namespace

Recordset readLayoutTable(Connection* db, const QString& table, std::optional<UnreadStore>* unread)
{
    if (unread)
        unread->reset();
    const auto failed = [&](std::optional<DbFault> fault) {
        if (unread)
            *unread = UnreadStore{table, fault};
        return Recordset();
    };
    if (!db || !db->isOpen()) {
        qCInfo(lcStores) << "layout table" << table << "not read: no database is open";
        return failed(std::nullopt);
    }
    try {
        Recordset rs = db->query(QStringLiteral("select * from ") + table);
        if (rs.recordCount() == 0)
            qCInfo(lcStores) << "layout table" << table << "holds no row; its values keep their defaults";
        return rs;
    } catch (const DbError& e) {
        if (e.fault() == DbFault::Other && !tableThere(*db, table)) {
            qCInfo(lcStores) << "layout table" << table << "is missing; its values keep their defaults";
            return Recordset();
        }
        qCWarning(lcStores) << "layout table" << table << "not read, its values keep their defaults:" << e.text();
        return failed(e.fault());
    } catch (const std::exception& e) {
        qCWarning(lcStores) << "layout table" << table << "not read, its values keep their defaults:" << e.what();
        return failed(DbFault::Other);
    }
}

QString layoutUnreadText(const LayoutLoadReport& report)
{
    // The tables grouped by their reason, in the order of the load.
    QStringList reasons;
    QList<QStringList> tables;
    for (const UnreadStore& u : report.unread) {
        const QString reason = faultText(u.fault);
        qsizetype i = reasons.indexOf(reason);
        if (i < 0) {
            reasons << reason;
            tables << QStringList();
            i = reasons.size() - 1;
        }
        if (!tables[i].contains(u.table))
            tables[i] << u.table;
    }
    QStringList parts;
    for (qsizetype i = 0; i < reasons.size(); ++i)
        parts << QStringLiteral("tabel %1. %2").arg(tables.at(i).join(QStringLiteral(", ")), reasons.at(i));
    return QStringLiteral("Desain kartu tidak dapat dibaca: ") + parts.join(QStringLiteral(" "));
}

bool loadExtraFields(CardLayout& layout, Connection* db, LayoutLoadReport* report)
{
    TableReads reads{db, report};
    return loadExtraFieldsFrom(layout, reads);
}

LayoutLoadReport loadCardLayout(CardLayout& layout, Connection* db, const LayoutLoadOptions& options)
{
    LayoutLoadReport report;
    TableReads reads{db, &report};
    const auto setting = [&](const char* key, const QString& current) {
        return layout.readSetting(QString::fromLatin1(key), current);
    };

    // Paper type (its margins follow), then the two barcode types.
    layout.setPaperType(setting(key::PaperType, layout.paperType()));
    for (int which = 1; which <= 2; ++which) {
        layout.setBarcodeType(which, QString::fromLatin1(kBarcodeCode128));
        layout.setBarcodeType(which, setting(barcodeTypeKey(which), layout.barcode(which).type));
    }
    layout.setMarginLeft(setting(key::MarginLeft, layout.marginLeft()));
    layout.setMarginRight(setting(key::MarginRight, layout.marginRight()));
    loadSettingsFlag(layout, PictureId::Logo2);
    loadSettingsFlag(layout, PictureId::Stamp);

    // Card pictures.
    if (options.pictures) {
        const QSize atMost = options.pictureSize;
        for (PictureId id : {PictureId::Logo, PictureId::Logo2, PictureId::Signature, PictureId::Extra,
                             PictureId::Stamp})
            layout.picture(id).picture = loadImage(QString::fromLatin1(pictureStore(id).fileName), atMost);
        layout.frontBackground().picture = loadImage(QString::fromLatin1(kFrontBackgroundFile), atMost);
        layout.backBackground().picture = loadImage(QString::fromLatin1(kBackBackgroundFile), atMost);
    }

    // Caption tables.
    loadCaptions(layout, reads, CaptionTable::Templete);
    loadCaptions(layout, reads, CaptionTable::Templete2);

    // ukuran: picture frames, then labels 1..24 in their order.
    {
        const TableRow row(reads, layoutTableName(LayoutTable::Ukuran));
        loadPictureFromRow(layout, row, PictureId::Photo);
        loadPictureFromRow(layout, row, PictureId::Logo);
        loadPictureFromRow(layout, row, PictureId::Extra);
        loadLabels(layout, row, LayoutTable::Ukuran, 1, 24);
    }
    // ukuran2: back texts 25..30, the signature and the barcode 1 box, then 31..36.
    {
        const TableRow row(reads, layoutTableName(LayoutTable::Ukuran2));
        loadLabels(layout, row, LayoutTable::Ukuran2, 25, 30);
        loadPictureFromRow(layout, row, PictureId::Signature);
        BarcodeBox& b1 = layout.barcode(1);
        QVariant v;
        float f;
        if (row.get(QString::fromLatin1(kBarcodeTopColumn), v) && frameValue(v, false, f)) b1.top = f;
        if (row.get(QString::fromLatin1(kBarcodeLeftColumn), v) && frameValue(v, false, f)) b1.left = f;
        loadLabels(layout, row, LayoutTable::Ukuran2, 31, 36);
    }

    // Sizes and frames from the settings.
    loadFrameFromSettings(layout, layout.barcode(1), nullptr, nullptr, key::Barcode1Width, key::Barcode1Height);
    for (PictureId id : {PictureId::Logo2, PictureId::Stamp}) {
        const PictureStore& s = pictureStore(id);
        loadFrameFromSettings(layout, layout.picture(id), s.left, s.top, s.width, s.height);
    }
    loadFrameFromSettings(layout, layout.barcode(2), key::Barcode2Left, key::Barcode2Top, key::Barcode2Width,
                          key::Barcode2Height);

    // Sample pictures of the barcode types, then the value lists.
    layout.applyBarcodeSample(1);
    layout.applyBarcodeSample(2);
    layout.refillBarcodeValueLists();

    // Every label shows its text box's text.
    layout.showTextBoxTexts();

    // The extra fields last; their load ends at its first failing step.
    loadExtraFieldsFrom(layout, reads);
    return report;
}

} // namespace lumadex
