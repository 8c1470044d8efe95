#pragma once

#include <memory>
#include <vector>

#include <QStackedWidget>
#include <QString>

#include "core/widgets/record_list.h"

class QLabel;
class QPushButton;
class QToolButton;

// Pieces every list screen is made of: its app-bar buttons, its counted title and its body.
namespace ListParts {

// An icon button for the app bar, found by `name`.
QToolButton* appBarButton(const char* name, const char* icon, QWidget* parent);

// "Title (n)", or "Title (n/n)" when the count is shown twice.
QString countTitle(const QString& title, qsizetype count, bool twice = false);

// "Title (shown/total)" for a paged list.
QString pageTitle(const QString& title, qint64 shown, qint64 total);

} // namespace ListParts

// The body of a list screen: the list in its card, or the centred "no_record_found" text when
// there is nothing to show and nothing loading. A list inside a dialog stands without a card of
// its own, the dialog being one.
class RecordListBody : public QStackedWidget {
    Q_OBJECT
public:
    enum class Frame { card, none };

    // `content` is the list, or a page holding it.
    RecordListBody(QWidget* content, QWidget* parent = nullptr, Frame frame = Frame::card);

    void showEmpty(bool empty);
    bool showsEmpty() const;
    void retranslate();
    // The centred text, for a screen that names or styles its own.
    QLabel* emptyText() const { return m_empty; }

    // As big as what it shows: a dialog holding an empty list is as small as its text.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QLabel* m_empty;
    QWidget* m_list;
};

// The body of a paged list screen: the list, or the centred "no_record_found" text when there
// is nothing to show and nothing loading, and below it the "load_more" button while the back
// end has a next page. By default the narrow list also asks for the next page itself on
// reaching its end; `setNextPageBy` chooses another way.
class PagedListBody : public QWidget {
    Q_OBJECT
public:
    enum class NextPageBy {
        ButtonOrNarrowEnd, // "load_more", or the narrow list's end
        Button, // "load_more" only
        End, // the end of the table or the list; no button
    };

    // `loadMoreVariant` is the look of the "load_more" button ("accent", "success").
    PagedListBody(RecordTableView* view, const char* loadMoreVariant, QWidget* parent = nullptr);

    void setNextPageBy(NextPageBy by) { m_by = by; }

    // Shows the list's rows: rows that continue those shown are appended and rows kept are
    // refreshed in place (the scroll position and the selection stay), any other rows replace
    // them.
    template <class Record>
    void show(RecordTableModel<Record>* model, std::vector<std::shared_ptr<Record>> rows,
        bool loading, bool hasNextPage)
    {
        // A first page resets the empty list, so the view does not take its rows for a page
        // scrolled to its end.
        if (model->rowCount() == 0)
            model->setRecords(std::move(rows));
        else
            model->updateRecords(std::move(rows));
        showState(model->rowCount() == 0 && !loading, loading, hasNextPage);
    }
    void retranslate();

signals:
    // "load_more" was pressed, or the list reached its end while nothing loads.
    void nextPageWanted();

private:
    void showState(bool empty, bool loading, bool hasNextPage);

    RecordTableView* m_view;
    QLabel* m_empty;
    QPushButton* m_loadMore;
    NextPageBy m_by = NextPageBy::ButtonOrNarrowEnd;
    bool m_loading = false;
    bool m_hasNextPage = false;
};
