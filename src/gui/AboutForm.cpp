#include "gui/AboutForm.h"

#include "admin/AboutBox.h"
#include "gui/KeysIcon.h"
#include "gui/ShownText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Fills the whole pixmap with a vertical gradient, then centres a 96-pixel keys icon on it; for
// the 132×238 size used below, the icon's corner lands at ((132-96)/2, (238-96)/2) = (18, 71).
QPixmap DecorativePicture(QSize size) {
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, QColor(28, 63, 110));
    gradient.setColorAt(1, QColor(120, 160, 205));
    painter.fillRect(pixmap.rect(), gradient);
    painter.drawPixmap((size.width() - 96) / 2, (size.height() - 96) / 2, KeysIcon(96));
    return pixmap;
}

QLabel* TextLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

}  // namespace

// With no parent the dialog is a top-level window of its own.
TAboutForm::TAboutForm(TServiceMode mode) : QDialog(nullptr) {
    setObjectName("AboutForm");
    resize(413, 262);  // the layout may ask for more
    // Qt adds a context-help button to dialog title bars on Windows; clearing the flag removes it.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    QFont dialogFont(QStringLiteral("SimSun"));
    dialogFont.setPixelSize(12);
    setFont(dialogFont);

    const AboutTexts texts = AboutTextsFor(mode);
    // Computed once because it fills both the caption and lblAppTitle.
    const QString title = ShownText(texts.title);
    setWindowTitle(tr("关于 %1").arg(title));
    auto* image = new QLabel(this);
    image->setObjectName("Image1");
    image->setPixmap(DecorativePicture({132, 238}));
    image->setAlignment(Qt::AlignTop);
    lblAppTitle = TextLabel(this, "lblAppTitle", title);
    lblVersion =
        TextLabel(this, "lblVersion", tr("版本 %1").arg(QString::fromStdString(texts.number)));
    lblCopyright = TextLabel(this, "lblCopyright", QString::fromStdString(texts.copyright));
    lblCompany = TextLabel(this, "lblCompany", QString::fromStdString(texts.company));
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName("mmo");
    memo->setEnabled(false);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    btnOK = new QPushButton(tr("确定(&O)"), this);
    btnOK->setObjectName("btnOK");
    btnOK->setMinimumWidth(73);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* lines = new QVBoxLayout;
    for (QLabel* label : {lblAppTitle, lblVersion, lblCopyright, lblCompany}) {
        lines->addWidget(label);
    }
    // Stretch 1 hands any extra height to the text box, so the four labels keep their natural
    // height.
    lines->addWidget(memo, 1);
    auto* ok = new QHBoxLayout;
    ok->addStretch();
    ok->addWidget(btnOK);
    lines->addLayout(ok);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 9);
    layout->addWidget(image);
    layout->addSpacing(12);
    // Only the text column stretches, so the picture keeps its width as the dialog grows.
    layout->addLayout(lines, 1);
}

void ShowAbout(TServiceMode mode) {
    TAboutForm form(mode);
    form.exec();
}
