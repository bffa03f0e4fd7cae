#pragma once
// The app-wide flags every screen reads: whether a staff member is logged in, whether the home
// must refresh, and whether the account still owes its certification or its device binding.
// They live in memory only, one set per sandbox: every launch starts logged out.
class AppFlags {
public:
    // The flags of this run (a new sandbox starts with all of them off).
    static AppFlags &shared();

    bool isLogin() const { return isLogin_; }
    void setIsLogin(bool on) { isLogin_ = on; }
    bool isMainviewRefresh() const { return isMainviewRefresh_; }
    void setIsMainviewRefresh(bool on) { isMainviewRefresh_ = on; }
    bool isNeedCertification() const { return isNeedCertification_; }
    void setIsNeedCertification(bool on) { isNeedCertification_ = on; }
    bool isNeedBindDevice() const { return isNeedBindDevice_; }
    void setIsNeedBindDevice(bool on) { isNeedBindDevice_ = on; }

private:
    bool isLogin_ = false;
    bool isMainviewRefresh_ = false;
    bool isNeedCertification_ = false;
    bool isNeedBindDevice_ = false;
};
