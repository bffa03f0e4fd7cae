#pragma once
// CreateMerchantsScanningSNViewController: the scan of a card reader's serial number. The camera's
// picture shows through a scan window with a sweeping line; the first barcode read becomes the
// record's serial number (stored as read, unchecked), goes back to the opener through its
// callback, and the page pops. "返回" leaves the record as it was.
//
// One read ends the scan: later frames on their way while the page pops change nothing.
#include "platform/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"
#include "ui/camera/ZBarReaderView.h"

#include <QPointer>
#include <functional>
#include <memory>

class CreateMerchantsScanningSNViewController : public kit::ViewController, public ZBarReaderViewDelegate {
    Q_OBJECT
public:
    using SerialNumberBlock = std::function<void(const QString &serialNumber)>;

    // device: the reader's camera; without one, the virtual camera over the scan's pictures.
    explicit CreateMerchantsScanningSNViewController(std::shared_ptr<kit::CaptureDevice> device = {},
                                                     QObject *parent = nullptr);
    ~CreateMerchantsScanningSNViewController() override;

    // Called with the text read, after it was stored in the record and before the page pops.
    void setSerialNumberScannedBlock(SerialNumberBlock block) { scannedBlock_ = std::move(block); }

    ImitateNavigationBarView *navigationBar() const { return navigationBar_; }
    kit::View *wrapContentView() const { return wrapContentView_; }
    ZBarReaderView *readerView() const { return readerView_; }
    kit::ImageView *line() const { return line_; }
    kit::Timer *timer() const { return timer_; }
    unsigned num() const { return num_; }
    bool upOrdown() const { return upOrdown_; }

    // Stores the serial number in the shared record and its cache, hands it back, and pops.
    void savePageData(const QString &text);
    void navigationBack();
    // The card-reader binding step, with no serial number.
    void pushCreateMerchantsAddSNNumberVC();
    // One step of the line: 2 points down, or up, between y 10 and y 90 of the scan window.
    void animation();

    // ZBarReaderViewDelegate
    void readerViewDidReadSymbols(ZBarReaderView *reader, const QList<ZBarSymbol> &symbols, const QImage &image) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void setUpUI();
    void stopTimer();

    std::shared_ptr<kit::CaptureDevice> device_;
    QPointer<ImitateNavigationBarView> navigationBar_;
    QPointer<kit::View> wrapContentView_;
    QPointer<ZBarReaderView> readerView_;
    QPointer<kit::ImageView> line_;
    QPointer<kit::Timer> timer_;
    unsigned num_ = 0;
    bool upOrdown_ = false;
    bool read_ = false;
    SerialNumberBlock scannedBlock_;
};
