#include "shell/About.h"

#include "platform/ui/FormTable.h"

#include <QDate>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace lumadex {

QString productName() { return QStringLiteral("Lumadex"); }
QString productEdition() { return QStringLiteral("Standard Edition"); }
QString productVersion() { return QStringLiteral("1.0.0"); }
QString productBuild() { return QStringLiteral("1"); }
QString productDate() { return QStringLiteral("Desember 2026"); }
QString makerName() { return QStringLiteral("Tavimora"); }

QString mainWindowTitle()
{
    return QStringLiteral("%1 %2 %3 (Build %4)")
        .arg(productName(), productEdition(), productVersion(), productBuild());
}

QString aboutText()
{
    return QStringLiteral("%1 %2\nVersi %3 - %4")
        .arg(productName(), productEdition(), productVersion(), productDate());
}

namespace {

// Tahoma where it is installed, else the closest sans serif at hand.
QFont aboutFont()
{
    const QStringList families = QFontDatabase::families();
    QString family = QStringLiteral("Tahoma");
    if (!families.contains(family)) {
        for (const QString& f : {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")}) {
            if (families.contains(f)) {
                family = f;
                break;
            }
        }
    }
    QFont font(family);
    font.setPointSizeF(11.25);
    return font;
}

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

} // namespace

AboutBox::AboutBox(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QLatin1String(aboutbox::Window));
    setWindowTitle(QStringLiteral("About"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(twipsToPixels(6090), twipsToPixels(3600));

    auto* text = new QLabel(aboutText(), this);
    text->setObjectName(QLatin1String(aboutbox::Label1));
    text->setFont(aboutFont());
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setAttribute(Qt::WA_TranslucentBackground);
    text->setGeometry(twipsRect(240, 480, 5895, 735));

    auto* maker = new QLabel(
        QStringLiteral("Copyright \u00a9 %1-%2 %3").arg(kCopyrightFirstYear).arg(QDate::currentDate().year()).arg(makerName()),
        this);
    maker->setObjectName(QStringLiteral("LabelCopyright"));
    maker->setGeometry(twipsRect(240, 1440, 5895, 360));
    QPalette pal = maker->palette();
    pal.setColor(QPalette::WindowText, pal.color(QPalette::WindowText).lighter(160));
    maker->setPalette(pal);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(twipsToPixels(120), twipsToPixels(3000) - 1, twipsToPixels(3840 - 120), 3);

    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QLatin1String(aboutbox::Command1));
    ok->setGeometry(twipsRect(4320, 2640, 1575, 615));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // Centred on the screen.
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect avail = s->availableGeometry();
        move(avail.center() - QPoint(width() / 2, height() / 2));
    }
}

void showAbout(QWidget* owner)
{
    AboutBox box(owner);
    // Centre again on the screen: a dialog with an owner is otherwise put over it.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        box.move(s->availableGeometry().center() - QPoint(box.width() / 2, box.height() / 2));
    box.exec();
}

} // namespace lumadex
