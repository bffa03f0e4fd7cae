#pragma once
// SettingLoginInfoVC: step 2 of the staff sign-up ("设置登录信息2/5"). The member chooses the
// login name and the password; both go into the registration record (the password only as its
// hash) and the server confirms that the name is free before the identity photos.
#include "staff/signup/StaffTwoRowForm.h"

class SettingLoginInfoVC : public StaffTwoRowForm {
    Q_OBJECT
public:
    explicit SettingLoginInfoVC(QObject *parent = nullptr);

    void nextStepButtonClicked() override;

protected:
    bool isValidText(const kit::TextField *field) const override;
    QString errorTextFor(const kit::TextField *field) const override;
    void updateNextStepButtonState() override;
    void changedNow() override { updateNextStepButtonState(); }

private:
    void savePageData();
    // The sign-up's identity photo step (CreateNewUserUploadPhotoViewController); connected once
    // that screen is part of the app.
    void openIdentityPhotoStep();
};
