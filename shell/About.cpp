#include "shell/About.h"

#include "platform/ui/FormTable.h"

#include <QDate>
#include <QLabel>
#include <QPushButton>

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

using form::Kind;
namespace n = aboutbox;

const form::Window kWindow = {n::Window, "About", 6090, 3600};

// The product text and the maker's line are made when the box opens.
form::Table aboutControls()
{
    form::Table t;
    const QString copyright = QStringLiteral("Copyright \u00a9 %1-%2 %3")
                                  .arg(kCopyrightFirstYear)
                                  .arg(QDate::currentDate().year())
                                  .arg(makerName());
    t << form::Control{n::Label1, Kind::Label, t.keep(aboutText()), 240, 480, 5895, 735, {"Tahoma", 11.25},
                       form::WordWrap}
      << form::Control{n::LabelCopyright, Kind::Label, t.keep(copyright), 240, 1440, 5895, 360, {}, form::AlignMiddle}
      // The rule from 120, 3000 to 3840, 3000: three pixels high, on its middle.
      << form::Control{n::Line1, Kind::Line, "", 120, 2985, 3720, 45}
      << form::Control{n::Command1, Kind::Button, "Ok", 4320, 2640, 1575, 615, {}, form::Default};
    return t;
}

} // namespace

AboutBox::AboutBox(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    form::build(this, kWindow, aboutControls());

    // The maker's line stands a shade lighter than the product text.
    auto* maker = form::find<QLabel>(this, n::LabelCopyright);
    QPalette pal = maker->palette();
    pal.setColor(QPalette::WindowText, pal.color(QPalette::WindowText).lighter(160));
    maker->setPalette(pal);

    connect(form::find<QPushButton>(this, n::Command1), &QPushButton::clicked, this, &QDialog::accept);
    // Centred on the screen; placed once, a dialog with an owner is not put over it.
    form::centreOnScreen(this);
}

void showAbout(QWidget* owner)
{
    AboutBox box(owner);
    box.exec();
}

} // namespace lumadex
