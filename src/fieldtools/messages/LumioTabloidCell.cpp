/*
 * A bulletin row that reuses the message cell's labels in a taller 80-point layout and adds a
 * picture. setMessage fills in the text and calls loadPicture. pictureAddress_ records which
 * picture the cell wants, and the download callback checks against it. prepareForReuse and the
 * destructor cancel any download still running.
 */
#include "fieldtools/messages/LumioTabloidCell.h"

#include "platform/Image.h"
#include "platform/ImageDownloader.h"
#include "platform/UrlOpener.h"
#include "ui/WidgetLoading.h"

const QString LumioTabloidCell::reuseIdentifier = QStringLiteral("LumioTabloidCellIdentifier");

namespace {
const QImage &failedPicture()
{
    static const QImage image = kit::Image::imageNamed(QStringLiteral("icon-57"));
    return image;
}
} // namespace

LumioTabloidCell::LumioTabloidCell() : LMMessageCell(reuseIdentifier)
{
    setFrame(QRectF(0, 0, 320, 80));
    titleImgView_ = new kit::ImageView(QRectF(20, 10, 60, 60), contentView());
    titleImgView_->setContentMode(kit::ContentMode::ScaleAspectFill);
    titleImgView_->setClipsToBounds(true);
    titleImgView_->setBackgroundColor(Palette::pageBackground());
    // The inherited views are moved rather than rebuilt. The read mark is centred on the 80-point
    // row, and the title and time sit to the right of the 60-point picture.
    readLogoImageView_->setFrame(QRectF(6, 35, 10, 10));
    titleLabel_->setFrame(QRectF(90, 8, 220, 44));
    titleLabel_->setNumberOfLines(2);
    titleLabel_->setFont(kit::systemFont(15));
    timeLabel_->setFrame(QRectF(90, 52, 220, 20));
    timeLabel_->setTextAlignment(kit::TextAlignment::Left);
    timeLabel_->setFont(kit::systemFont(12));
}

LumioTabloidCell::~LumioTabloidCell()
{
    dropDownload();
}

QString LumioTabloidCell::timeText(const QDateTime &createTime)
{
    if (!createTime.isValid())
        return {};
    // Unlike the message row, a bulletin always shows the full local date and time.
    static const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
    return createTime.toLocalTime().toString(format);
}

void LumioTabloidCell::setMessage(const LumioTabloidModel::Ptr &item)
{
    item_ = item;
    if (!item)
        return;
    showReadMark(item->hasBeenRead());
    titleLabel_->setText(item->title());
    timeLabel_->setText(timeText(item->createTime()));
    loadPicture(item->titleImgUrl());
}

void LumioTabloidCell::prepareForReuse()
{
    LMMessageCell::prepareForReuse();
    dropDownload();
    // With the address cleared, a late callback for the previous bulletin no longer matches and is
    // ignored.
    pictureAddress_.clear();
    titleImgView_->setImage(QImage());
}

void LumioTabloidCell::dropDownload()
{
    if (download_) {
        download_->clearDelegatesAndCancel();
        download_.reset();
    }
}

void LumioTabloidCell::loadPicture(const QString &address)
{
    // The old download is cancelled and the address recorded before any early return, so the cell
    // always knows the last picture it was asked for.
    dropDownload();
    pictureAddress_ = address;
    // Only web addresses are asked for: a server's text never reaches a file or another scheme.
    const QUrl url = kit::UrlOpener::webAddress(address);
    // An address that webAddress refuses gets the fallback picture at once, without any request.
    if (url.isEmpty()) {
        titleImgView_->setImage(failedPicture());
        return;
    }
    auto &downloader = kit::ImageDownloader::sharedDownloader();
    const QImage held = downloader.cachedImageForURL(url);
    if (!held.isNull()) {
        titleImgView_->setImage(held);
        return;
    }
    // The view is blanked during the download, so the previous bulletin's picture does not linger.
    titleImgView_->setImage(QImage());
    QPointer<LumioTabloidCell> self(this);
    download_ = downloader.downloadImageWithURL(url, [self, address](const QImage &image, const QByteArray &,
                                                                     const kit::Error &, bool) {
        // The cell may show another bulletin by now: only its own picture lands.
        if (!self || self->pictureAddress_ != address)
            return;
        // Reached only for the picture still wanted. A null image, as after a failed download,
        // shows the fallback.
        self->download_.reset();
        self->titleImgView_->setImage(image.isNull() ? failedPicture() : image);
    });
}
