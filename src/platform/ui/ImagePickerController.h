#pragma once
// The system image picker (UIImagePickerController): a screen presented modally that hands one
// picture to its delegate, or tells it that the user cancelled.
//
// - Photo library: a grid of the pictures of the photo album (PhotoAlbum::folder, inside the
//   sandbox), newest first; a tap on a picture chooses it; "取消" cancels.
// - Camera: the current picture of the default camera, with "拍照" to take it and "取消".
// The presenter dismisses the picker in its delegate calls, as on the platform.
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

#include <QImage>
#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace kit {

class ImagePickerController;

// The key of the chosen picture in the info of didFinishPickingMediaWithInfo (a QImage).
inline const QString ImagePickerControllerOriginalImage = QStringLiteral("UIImagePickerControllerOriginalImage");
// The key of the chosen file's path (photo library only).
inline const QString ImagePickerControllerReferenceURL = QStringLiteral("UIImagePickerControllerReferenceURL");

class ImagePickerControllerDelegate : public Protocol {
public:
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController *, const QVariantMap & /*info*/) {}
    virtual void imagePickerControllerDidCancel(ImagePickerController *) {}
};

class ImagePickerController : public ViewController {
    Q_OBJECT
public:
    enum class SourceType { PhotoLibrary, Camera };

    explicit ImagePickerController(QObject *parent = nullptr);
    ~ImagePickerController() override;

    // The camera counts as available when the machine has a capture device.
    static bool isSourceTypeAvailable(SourceType type);

    SourceType sourceType() const { return sourceType_; }
    // Takes effect when the picker is (re)presented.
    void setSourceType(SourceType type) { sourceType_ = type; }
    ImagePickerControllerDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(ImagePickerControllerDelegate *d) { delegate_.reset(d); }

    // What the user sees: the cancel button, the pictures of the grid (paths, in grid order) and
    // their cells, the shutter (camera only).
    Button *cancelButton() const { return cancelButton_; }
    QStringList photoPaths() const { return paths_; }
    QList<ImageView *> photoCells() const { return cells_; }
    Button *shutterButton() const { return shutterButton_; }

    // The user's choices (the grid's tap and the buttons call them).
    void choosePhotoAtIndex(int index);
    void takePicture();
    void cancel();

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    void rebuild();
    void finishWith(const QImage &image, const QString &path);

    SourceType sourceType_ = SourceType::PhotoLibrary;
    WeakDelegate<ImagePickerControllerDelegate> delegate_;
    Button *cancelButton_ = nullptr;
    Button *shutterButton_ = nullptr;
    ScrollView *grid_ = nullptr;
    ImageView *cameraView_ = nullptr;
    View *content_ = nullptr;
    QStringList paths_;
    QList<ImageView *> cells_;
};

} // namespace kit
