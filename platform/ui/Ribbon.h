#pragma once
// A ribbon bar: a strip of tabs along the top; under it the shown tab's
// categories (captioned groups) of large picture buttons, the picture above
// the caption. Items are added by id, then refresh() lays the bar out and
// draws it. A click on a button raises buttonClicked once with its id and caption.

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QVector>
#include <QWidget>

namespace lumadex {

class Ribbon : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxTabs = 31;
    static constexpr int kMaxCats = 31;
    static constexpr int kMaxButtons = 91;

    explicit Ribbon(QWidget* parent = nullptr);
    ~Ribbon() override;

    // Colour theme 0 (blue), 1 (silver) or 2 (dark); any other number gives 0.
    void setTheme(int theme);
    int theme() const { return theme_; }
    // The theme's background picture and back colour, for the window around the bar.
    QPixmap backgroundPicture() const;
    QColor backColor() const;

    // Button pictures, addressed by 1-based index; a missing index shows no picture.
    void setImageList(const QVector<QPixmap>& pictures);
    int imageCount() const { return images_.size(); }
    // true: a category's buttons are centred in it; false: they start at its left.
    void setButtonCenter(bool center);
    bool buttonCenter() const { return buttonCenter_; }

    // Adding items. Line breaks in captions become blanks. Each returns false
    // (and adds nothing) once its limit is reached.
    bool addTab(const QString& id, const QString& caption);
    bool addCat(const QString& id, const QString& tabId, const QString& caption, bool dlgButton);
    // An empty tool tip takes the caption.
    bool addButton(const QString& id, const QString& catId, const QString& caption, int picture,
                   bool more = false, const QString& toolTip = QString());

    // Gives the button of this id a new caption (its tool tip too, when that
    // was taken from the caption); refresh() shows it. False for no such button.
    bool setButtonCaption(const QString& id, const QString& caption);

    // Lays the bar out for its current size and tab, and draws it.
    void refresh();

    // What the bar holds, in the order added.
    int tabCount() const { return tabs_.size(); }
    QString tabId(int i) const { return tabs_.value(i).id; }
    QString tabCaption(int i) const { return tabs_.value(i).caption; }
    int catCount() const { return cats_.size(); }
    QString catId(int i) const { return cats_.value(i).id; }
    QString catTab(int i) const { return cats_.value(i).tabId; }
    QString catCaption(int i) const { return cats_.value(i).caption; }
    bool catDlgButton(int i) const { return cats_.value(i).dlgButton; }
    int buttonCount() const { return buttons_.size(); }
    QString buttonId(int i) const { return buttons_.value(i).id; }
    QString buttonCat(int i) const { return buttons_.value(i).catId; }
    QString buttonCaption(int i) const { return buttons_.value(i).caption; }
    int buttonPicture(int i) const { return buttons_.value(i).picture; }
    bool buttonMore(int i) const { return buttons_.value(i).more; }
    QString buttonToolTip(int i) const { return buttons_.value(i).toolTip; }
    // Index of the button with this id, or -1.
    int buttonIndex(const QString& id) const;

    // The shown tab (index in add order); the first tab added is shown first.
    int currentTab() const { return current_; }
    void setCurrentTab(int index);

    // Where the last layout put things, in widget coordinates; empty when not shown.
    QRect tabRect(int i) const;
    QRect catRect(int i) const;
    QRect dlgButtonRect(int catIndex) const;
    QRect buttonRect(int i) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void buttonClicked(const QString& id, const QString& caption);
    void tabClicked(const QString& id);
    void dlgButtonClicked(const QString& catId);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    bool event(QEvent*) override;
    void changeEvent(QEvent*) override;

private:
    struct Tab { QString id, caption; QRect rect; };
    struct Cat { QString id, tabId, caption; bool dlgButton = false; QRect rect, dlgRect; };
    struct Button {
        QString id, catId, caption, toolTip;
        int picture = 0;
        bool more = false;
        bool toolTipFromCaption = false;
        QRect rect;
    };
    // What the pointer is over or pressed on.
    struct Hit {
        enum Kind { None, TabHit, ButtonHit, DlgHit } kind = None;
        int index = -1;
        bool operator==(const Hit& o) const { return kind == o.kind && index == o.index; }
        bool operator!=(const Hit& o) const { return !(*this == o); }
    };

    void layOut();
    Hit hitAt(const QPoint& pos) const;
    void setHover(const Hit& h);
    int tabStripHeight() const;
    int catCaptionHeight() const;

    int theme_ = 0;
    bool buttonCenter_ = true;
    QVector<QPixmap> images_;
    QVector<Tab> tabs_;
    QVector<Cat> cats_;
    QVector<Button> buttons_;
    int current_ = 0;
    Hit hover_;
    Hit pressed_;
};

} // namespace lumadex
