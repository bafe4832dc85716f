// The main window: toolbar, pop-up menus, search bar, customer list and status bar.
//
// Plug-in points for the features (connect them in your connectXxxCommands(MainWindow&), called from
// connectAllCommands in Commands.cpp):
// - state(), host(): the shared state and the host every command reports through.
// - setToolbarCommand(buttonText, command): what a toolbar button does. Every toolbar button first runs the
//   import guard: while an import runs it shows "正在导入中，请耐心等待！" and starts nothing. The drop-down
//   buttons ("联系客户", "导入导出", "查看状态", "批量复制") run the guard and then open their menu.
// - setMenuCommand(itemText, command): what a menu item does; item texts are unique across the four menus.
//   menuAction(itemText) gives the item itself (the view items of "查看状态" are checkable and exclusive;
//   "撤销" and "重做" are found by these names whatever change they name).
//   A text that names no button or item stops the program with a fatal error: a mistyped name never
//   leaves a control silently dead. A later command for the same control replaces the earlier one.
// - menu(name): the pop-up menus "联系客户", "导入导出菜单", "查看状态", "批量复制菜单" (a right-click on the
//   list shows the same "联系客户" object).
// - customerList(), customerListModel(), selectedIds(), currentRow(): the list, the ids of the selected
//   customers and the customer of the current row; selection() takes the selection in a moment, for a worker.
// - fieldSelector(), keywordBox(), dateFromBox(), dateToBox(), searchButton(), advancedSearchButton(),
//   dateSearchButton(), supportButton(), qqGroupButton(): the search bar.
// - host().requestListFill(): refills the list off the UI thread; listFilled() tells when rows are in.
// - startWorker(routine): long work off the UI thread; closing the window waits for it.
// - refuseWhileImporting(): the toolbar's guard, for commands outside the toolbar that want it too.
// Commands of features not connected yet do nothing. Window tests pass a tests/app/WindowTestHost: scripted
// answers and recorded messages, with the real list fills and status bar.
#pragma once

#include "app/ListSelection.h"
#include "customers/UndoHistory.h"
#include "list/CustomerRow.h"
#include "store/OthersCommits.h"

#include <QMainWindow>
#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;
class QToolBar;
class QToolButton;
class CustomerListModel;
class QtHost;

namespace kelvane {
struct AppState;
class Host;
struct TablePrivileges;
} // namespace kelvane

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // Commands report through `host` when one is given (tests pass a scripted one), else through the
    // window's own QtHost. The window opens the database and starts the first fill once it is first shown,
    // and closes the database when it is destroyed.
    explicit MainWindow(kelvane::AppState &state, kelvane::Host *host = nullptr, QWidget *parent = nullptr);
    ~MainWindow() override;

    kelvane::AppState &state() { return state_; }
    kelvane::Host &host();
    // The window's own host: status bar, progress bar and list fills.
    QtHost &qtHost() { return *qtHost_; }

    void setToolbarCommand(const QString &buttonText, std::function<void()> command);
    void setMenuCommand(const QString &itemText, std::function<void()> command);
    void startWorker(std::function<void()> routine);
    // Shows "正在导入中，请耐心等待！" and gives true while an import runs.
    bool refuseWhileImporting();
    // Greys out the commands the database login may not run, saying why in their tool tips; on the file
    // every command stays offered. Done once the database is open.
    void offerOnly(const kelvane::TablePrivileges &rights);
    // Names "撤销" and "重做" after the changes they take back and put back, or greys them with why (the
    // login's missing right first); readUndoOffer reads that from the records on a worker and shows it.
    void showUndoOffer(const kelvane::UndoOffer &offer);
    void readUndoOffer();
    // On a worker: reads what the undo menu offers and hands it to the UI thread.
    void postUndoOffer();

    QToolBar *toolbar() const { return toolbar_; }
    // The toolbar button with this text and its action, or nullptr.
    QToolButton *toolbarButton(const QString &text) const;
    QAction *toolbarAction(const QString &text) const;
    QMenu *menu(const QString &name) const;
    QAction *menuAction(const QString &itemText) const;

    QTableView *customerList() const { return customerList_; }
    CustomerListModel *customerListModel() const { return listModel_; }
    // The ids of the selected customers in list order (16 MB for two million of them).
    std::vector<std::int64_t> selectedIds() const;
    ListSelection selection() const;
    // The customer of the row that has the focus, if any: as the row shows it, or read by its id when its
    // page is not in memory.
    std::optional<kelvane::CustomerRow> currentRow() const;

    QComboBox *fieldSelector() const { return fieldSelector_; }
    QLineEdit *keywordBox() const { return keywordBox_; }
    QDateEdit *dateFromBox() const { return dateFromBox_; }
    QDateEdit *dateToBox() const { return dateToBox_; }
    QPushButton *searchButton() const { return searchButton_; }
    QPushButton *advancedSearchButton() const { return advancedSearchButton_; }
    QPushButton *dateSearchButton() const { return dateSearchButton_; }
    QPushButton *supportButton() const { return supportButton_; }
    QPushButton *qqGroupButton() const { return qqGroupButton_; }
    // Shown when the window is too narrow for the search bar: its menu holds the buttons cut off.
    QToolButton *searchBarMoreButton() const { return searchBarMore_; }

    QString statusText(int part) const;
    QProgressBar *progressBar() const { return progress_; }
    // The list's count beside part 1, shown while part 1 holds something else.
    QLabel *listCountPart() const { return listCount_; }
    // The status bar's hint, shown while this program is busy, that other programs changed the register.
    QPushButton *othersChangedHint() const { return othersHint_; }

signals:
    // A finished fill's rows are in the list.
    void listFilled();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    QWidget *buildSearchBar();
    void buildCustomerList();
    void buildStatusBar();
    void addToolbarButton(const QString &text, int icon);
    void addToolbarMenuButton(const QString &text, const QString &menuName, int icon);
    void fitOuterSize();
    void startUp();
    std::vector<QPushButton *> searchBarButtonsOutOfSight() const;
    void fillSearchBarMore(QMenu &more);
    void layOutSearchBar();
    void showListCount();
    // Gives the remark the width the other columns leave of the list's, never less than its own.
    void fitRemarkColumn();
    // Refills the list when another program committed a change and this one is idle.
    void refreshAfterOthersCommits();
    void refillForOthersCommits();

    kelvane::AppState &state_;
    kelvane::Host *externalHost_;
    QtHost *qtHost_ = nullptr;
    std::optional<kelvane::OthersCommitsMark> othersMark_;
    // Others committed since the list was last filled for them.
    bool othersChanged_ = false;
    bool started_ = false;

    QToolBar *toolbar_ = nullptr;
    std::map<QString, QMenu *> menus_;
    std::map<QString, QAction *> menuActions_;
    kelvane::UndoOffer undoOffer_;
    QString undoRefused_; // why the login may not undo at all; empty when it may

    QComboBox *fieldSelector_ = nullptr;
    QLineEdit *keywordBox_ = nullptr;
    QDateEdit *dateFromBox_ = nullptr;
    QDateEdit *dateToBox_ = nullptr;
    QPushButton *searchButton_ = nullptr;
    QPushButton *advancedSearchButton_ = nullptr;
    QPushButton *dateSearchButton_ = nullptr;
    QPushButton *supportButton_ = nullptr;
    QPushButton *qqGroupButton_ = nullptr;
    QToolButton *searchBarMore_ = nullptr;
    // Every search-bar control with its designed place, for narrow windows.
    std::vector<std::pair<QWidget *, QRect>> searchBarPlaces_;

    QTableView *customerList_ = nullptr;
    CustomerListModel *listModel_ = nullptr;
    std::array<QLabel *, 2> statusParts_{};
    QLabel *listCount_ = nullptr;
    QProgressBar *progress_ = nullptr;
    QPushButton *othersHint_ = nullptr;
    bool listShown_ = false;
    static constexpr int kRemarkColumn = 9;
    int remarkWidth_ = kelvane::kCustomerListWidths[kRemarkColumn]; // designed, or as the seller set it
    bool fittingRemark_ = false;
};
