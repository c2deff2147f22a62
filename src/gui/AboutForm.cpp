#include "gui/AboutForm.h"

#include "admin/AboutBox.h"
#include "gui/KeysIcon.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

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

QLabel* TextLabel(QWidget* parent, const char* name, const std::string& text, QPoint at) {
    auto* label = new QLabel(QString::fromStdString(text), parent);
    label->setObjectName(name);
    label->move(at);
    return label;
}

}  // namespace

TAboutForm::TAboutForm(TServiceMode mode) : QDialog(nullptr) {
    setObjectName("AboutForm");
    setFixedSize(413, 262);
    QFont dialogFont(QStringLiteral("SimSun"));
    dialogFont.setPixelSize(12);
    setFont(dialogFont);

    const AboutTexts texts = AboutTextsFor(mode);
    setWindowTitle(QString::fromStdString(texts.caption));
    auto* image = new QLabel(this);
    image->setObjectName("Image1");
    image->setGeometry(12, 12, 132, 238);
    image->setPixmap(DecorativePicture({132, 238}));
    lblAppTitle = TextLabel(this, "lblAppTitle", texts.title, {156, 16});
    lblVersion = TextLabel(this, "lblVersion", texts.version, {156, 35});
    lblCopyright = TextLabel(this, "lblCopyright", texts.copyright, {156, 53});
    lblCompany = TextLabel(this, "lblCompany", texts.company, {156, 72});
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName("mmo");
    memo->setGeometry(156, 96, 245, 125);
    memo->setEnabled(false);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName("btnOK");
    btnOK->setGeometry(330, 230, 73, 23);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

void ShowAbout(TServiceMode mode) {
    TAboutForm form(mode);
    form.exec();
}
