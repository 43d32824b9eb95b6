#pragma once
// The download state of one tile: a running download with its fraction, nothing yet, or
// the material's file is on the device.
namespace brisquel {

class BackgroundMaterialDownloadState {
public:
    enum class Kind { downloading, none, downloaded };

    // `progress` is kept as reported (not clamped); the tile clamps when it draws.
    static BackgroundMaterialDownloadState downloading(float progress) {
        return BackgroundMaterialDownloadState(Kind::downloading, progress);
    }
    static BackgroundMaterialDownloadState none() { return BackgroundMaterialDownloadState(Kind::none, 0); }
    static BackgroundMaterialDownloadState downloaded() { return BackgroundMaterialDownloadState(Kind::downloaded, 0); }

    Kind kind() const { return kind_; }
    // The fraction of `downloading`; 0 for the other cases.
    float progress() const { return progress_; }

    bool operator==(const BackgroundMaterialDownloadState&) const = default;

private:
    BackgroundMaterialDownloadState(Kind kind, float progress) : kind_(kind), progress_(progress) {}

    Kind kind_;
    float progress_;
};

}  // namespace brisquel
