#pragma once

#include <functional>
#include <optional>

#include <QImage>
#include <QPointer>
#include <QWidget>

// Pictures at the back end's addresses, loaded once per run and shared by every view, through
// the object graph's PictureFetcher (which loads http and https addresses only).
namespace webPictures {
// The picture when it has been loaded already.
std::optional<QImage> cached(const QString& url);
// Loads the picture and calls back with it, or with a null image when it cannot be had; no
// call back once the context is gone. Answers at once for a cached picture.
void load(const QString& url, QObject* context, std::function<void(const QImage&)> done);
} // namespace webPictures

// The picture of a record, clipped to corners rounded by a fifth of its width: the picture
// this program wrote for upload when set, else the picture at the back end's address (loaded once
// per run and shared, a spinner while it loads, an error mark when it fails), else the placeholder.
// Addresses load over http or https only, through the object graph's PictureFetcher.
class RecordImage : public QWidget {
    Q_OBJECT
public:
    RecordImage(const std::optional<QString>& imageUpload, const std::optional<QString>& imageUrl,
        QSize size, QWidget* parent = nullptr);

    enum class State { Loading, Shown, Failed };
    State state() const { return m_state; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load(const QString& url);

    QImage m_image;
    State m_state = State::Shown;
};
