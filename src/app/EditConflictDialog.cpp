/*
 * Builds a modal table of label, user's value and stored value, and keeps the pressed button's
 * meaning in choice_. The three buttons all go through choose, which stores the answer and then
 * closes the dialog. Keeping either side ends it with accept, so the dialog's result code cannot
 * tell those two apart: read choice() once it has closed.
 */
#include "app/EditConflictDialog.h"

#include <QBrush>
#include <QColor>
#include <QDialogButtonBox>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

// A value as one line of a cell: a remark's line breaks would make rows of uneven height.
QString cellText(const std::string &value)
{
    QString text = qs(value);
    // The pair goes first; the other way round, the '\r' of each "\r\n" would stay in the text.
    // "a\r\nb\nc" becomes "a ⏎ b ⏎ c".
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" ⏎ "));
    text.replace(QLatin1Char('\n'), QStringLiteral(" ⏎ "));
    return text;
}

// The new item has no owner until setItem hands it to the table, which then deletes it.
QTableWidgetItem *cell(const QString &text, bool marked)
{
    auto *item = new QTableWidgetItem(text);
    // Setting the flags afresh drops the editable flag that a new item starts with.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setToolTip(text);
    if (marked) {
        item->setBackground(QBrush(QColor(0xff, 0xf0, 0xc0)));
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
    }
    return item;
}

} // namespace

EditConflictDialog::EditConflictDialog(const std::string &text, const std::vector<kelvane::ValueComparison> &values,
                                       QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(qs(kelvane::kNoticeCaption));
    setModal(true);
    resize(560, 380);

    text_ = new QLabel(qs(text) + QStringLiteral("\n") +
                           QString::fromUtf8("标出的几项是您的修改与现在的资料不同之处，请选择保留哪一边。"),
                       this);
    // Without this, QLabel guesses the format, and text that looks like markup would be rendered
    // instead of shown as written.
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);

    table_ = new QTableWidget(static_cast<int>(values.size()), 3, this);
    table_->setHorizontalHeaderLabels(
        {QString::fromUtf8("项目"), QString::fromUtf8("您的修改"), QString::fromUtf8("现在的资料")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    for (int row = 0; row < static_cast<int>(values.size()); ++row) {
        const kelvane::ValueComparison &value = values[static_cast<std::size_t>(row)];
        // Compares the values themselves, not the cell texts, so a difference the cells do not
        // show, such as "\r\n" against "\n", is still marked.
        const bool differs = value.mine != value.stored;
        table_->setItem(row, 0, cell(qs(value.label), differs));
        table_->setItem(row, 1, cell(cellText(value.mine), differs));
        table_->setItem(row, 2, cell(cellText(value.stored), differs));
    }

    auto *buttons = new QDialogButtonBox(this);
    // The roles only arrange the buttons: the box's accepted and rejected signals are not
    // connected, so a click closes the dialog through choose alone.
    keepMine_ = buttons->addButton(QString::fromUtf8("保存我的修改"), QDialogButtonBox::AcceptRole);
    keepStored_ = buttons->addButton(QString::fromUtf8("保留现在的资料"), QDialogButtonBox::DestructiveRole);
    review_ = buttons->addButton(QString::fromUtf8("返回修改"), QDialogButtonBox::RejectRole);
    // Enter must not overwrite a colleague's change: the default goes back to the editor.
    keepMine_->setAutoDefault(false);
    // An auto-default button becomes the default as soon as it has the focus, so setDefault on the
    // third button would not be enough.
    keepStored_->setAutoDefault(false);
    review_->setDefault(true);
    connect(keepMine_, &QPushButton::clicked, this, [this] { choose(kelvane::ConflictChoice::KeepMine); });
    connect(keepStored_, &QPushButton::clicked, this, [this] { choose(kelvane::ConflictChoice::KeepStored); });
    connect(review_, &QPushButton::clicked, this, [this] { choose(kelvane::ConflictChoice::Review); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(table_, 1);
    layout->addWidget(buttons);
}

// The choice is stored before closing, because accept and reject emit their signals at once and a
// receiver may read choice().
void EditConflictDialog::choose(kelvane::ConflictChoice choice)
{
    choice_ = choice;
    if (choice == kelvane::ConflictChoice::Review)
        reject();
    else
        accept();
}
