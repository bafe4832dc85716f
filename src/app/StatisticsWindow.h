// "订单信息统计": the keyword lists, the analysis settings, the bar chart and the result list of the order
// analysis, with the export and copy of the selected rows.
#pragma once

#include "stats/OrderAnalysis.h"

#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QTableView;
class AnalysisChartView;
class AnalysisResultModel;

namespace kelvane {
struct AppState;
class Host;
struct KeywordFileText;
} // namespace kelvane

class StatisticsWindow : public QWidget {
    Q_OBJECT

public:
    using WorkerStarter = std::function<void(std::function<void()>)>;

    // Messages, questions, dialogs and the clipboard go through `host`; the window's own status bar shows
    // the analysis texts, from "正在分析中，请稍等……" to "已完成分析！" with the summary. Long work goes to
    // `startWorker`. While an analysis runs the window outlives a close: it hides and closes for good when the analysis
    // ends.
    StatisticsWindow(kelvane::AppState &state, kelvane::Host &host, WorkerStarter startWorker,
                     QWidget *parent = nullptr);
    ~StatisticsWindow() override;

    QTabWidget *controlPanel() const { return panel_; }
    QRadioButton *addressOption() const { return addressOption_; }
    QRadioButton *shopOption() const { return shopOption_; }
    QPushButton *provinceButton() const { return provinceButton_; }
    QPlainTextEdit *keywordBox() const { return keywordBox_; }
    QComboBox *countModeBox() const { return countMode_; }
    QCheckBox *succeededBox() const { return succeeded_; }
    QCheckBox *failedBox() const { return failed_; }
    QDateEdit *fromDateBox() const { return fromDate_; }
    QDateEdit *toDateBox() const { return toDate_; }
    QLabel *statusNote() const { return statusNote_; }
    QPushButton *startButton() const { return startButton_; }
    AnalysisChartView *chart() const { return chart_; }
    QTableView *resultList() const { return resultList_; }
    AnalysisResultModel *resultModel() const { return model_; }
    QMenu *popupMenu() const { return popup_; }
    QString statusText(int part) const;
    bool isAnalysing() const { return analysing_; }

    // What "开始分析" would analyse now.
    kelvane::AnalysisRequest request() const;
    // The selected result rows in list order.
    std::vector<kelvane::AnalysisResultRow> selectedRows() const;

    void startAnalysis();
    void exportSelected();
    void copySelected();

signals:
    // An analysis ended and its rows are in the list and the chart.
    void analysisShown();
    // The keyword list of the field shown was read and is in the box (the box takes typing from then on).
    void keywordsShown();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPanel();
    void buildResults();
    void buildStatusBar();
    kelvane::AnalysisField selectedField() const;
    void loadKeywords();
    void showKeywords(int load, const kelvane::KeywordFileText &file, const QString &name);
    void saveKeywords();
    void chooseField();
    void putDefaultProvinces();
    void showStatus(int part, const QString &text);
    void showResult(const kelvane::AnalysisResult &result);

    kelvane::AppState &state_;
    kelvane::Host &host_;
    WorkerStarter startWorker_;
    kelvane::AnalysisField shownField_ = kelvane::AnalysisField::Address;
    bool keywordsChanged_ = false;
    int keywordLoad_ = 0; // the keyword list being read: each read has the next number
    bool analysing_ = false;
    bool closeWhenIdle_ = false;

    QTabWidget *panel_ = nullptr;
    QRadioButton *addressOption_ = nullptr;
    QRadioButton *shopOption_ = nullptr;
    QPushButton *provinceButton_ = nullptr;
    QPlainTextEdit *keywordBox_ = nullptr;
    QComboBox *countMode_ = nullptr;
    QCheckBox *succeeded_ = nullptr;
    QCheckBox *failed_ = nullptr;
    QDateEdit *fromDate_ = nullptr;
    QDateEdit *toDate_ = nullptr;
    QLabel *statusNote_ = nullptr;
    QPushButton *startButton_ = nullptr;
    AnalysisChartView *chart_ = nullptr;
    QTableView *resultList_ = nullptr;
    AnalysisResultModel *model_ = nullptr;
    QMenu *popup_ = nullptr;
    QStatusBar *statusBar_ = nullptr;
    std::array<QLabel *, 2> statusParts_{};
};
