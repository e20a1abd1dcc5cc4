// The result screen shown after every run, cleared or failed: the outcome logo, the run's score
// and the stage's best as whole percentages, the new-record badge, celebration particles, and
// the ways on (title, retry, stage select, share with a picture).
//
// Life cycle: sceneWithResult builds a scene holding the layer (z/tag 1); set-up lays out the
// screen and saves the share picture "tweet_img.png". onEnter reports the result scene code and
// decides the badge, particles and the review request (1 s later); when the transition in has
// finished the result music starts, the play is counted for advertising and the share button
// becomes a thumbnail of the picture. onExit removes the layer's event listeners.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/scene/Node.h"
#include "screens/StageSelectLayer.h"

namespace engine {
class Label;
class Scene;
}  // namespace engine

namespace morvek {

class ClearLayer : public engine::Node, public StageSelectLayerDelegate {
public:
    // Tags (equal to the z-orders) of the children and of the labels inside the blocks.
    static constexpr int TAG_BACK = 1;
    static constexpr int TAG_LOGO = 2;
    static constexpr int TAG_DETAIL = 3;
    static constexpr int TAG_SCORE_TITLE = 4;
    static constexpr int TAG_SCORE_BLOCK = 5;
    static constexpr int TAG_SCORE = 6;
    static constexpr int TAG_SCORE_PT = 7;
    static constexpr int TAG_BEST_BLOCK = 8;
    static constexpr int TAG_BEST_TITLE = 9;
    static constexpr int TAG_BEST = 10;
    static constexpr int TAG_BEST_PT = 11;
    static constexpr int TAG_NEW_RECORD = 12;
    static constexpr int TAG_BUTTON_MENU = 13;
    static constexpr int TAG_SELECT_MENU = 14;
    static constexpr int TAG_SHARE = 15;
    static constexpr int TAG_PARTICLES = 16;
    static constexpr int TAG_STAGE_SELECT = 17;
    static constexpr int TAG_LOADING = 18;

    // Platform codes of the build target; only Android changes the layout.
    static constexpr int PLATFORM_LINUX = 1;
    static constexpr int PLATFORM_ANDROID = 3;
    static constexpr const char* FONT = "fonts/PixelMplus10-Regular.ttf";
    static constexpr const char* SHARE_PICTURE = "tweet_img.png";
    static constexpr const char* SCREENSHOT = "screenshot.png";
    static constexpr const char* MUSIC = "BGM_Result.mp3";
    static constexpr float FADE_SECONDS = 0.8f;
    static constexpr float REVIEW_DELAY = 1.f;

    // A scene holding a new result layer (z/tag 1), or null.
    static engine::Scene* sceneWithResult(int stage, int64_t score, bool cleared);
    static ClearLayer* createWithResult(int stage, int64_t score, bool cleared);
    virtual bool initWithResult(int stage, int64_t score, bool cleared);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    virtual int getStageNumber() const { return stageNumber_; }
    virtual int64_t getScorePoint() const { return scorePoint_; }
    virtual void setScorePoint(int64_t p) { scorePoint_ = p; }
    virtual bool isClear() const { return clear_; }
    virtual const std::string& getFilePath() const { return filePath_; }
    virtual void setFilePath(const std::string& path) { filePath_ = path; }
    virtual engine::Label* getScoreTitleLabel() const { return scoreTitleLabel_; }
    virtual engine::Label* getScoreLabel() const { return scoreLabel_; }
    virtual engine::Label* getScorePtLabel() const { return scorePtLabel_; }
    virtual engine::Label* getBestTitleLabel() const { return bestTitleLabel_; }
    virtual engine::Label* getBestLabel() const { return bestLabel_; }
    virtual engine::Label* getBestPtLabel() const { return bestPtLabel_; }
    void selectStage(StageSelectLayer* layer, int stage) override;
    void close(StageSelectLayer* layer) override;

    // Starts the stage, through the loading screen or at once.
    void gameStart(int stage, bool withLoading);

    void titleTouched(engine::Ref* sender);
    void retryTouched(engine::Ref* sender);
    void twitterTouched(engine::Ref* sender);
    void stageSelectTouched(engine::Ref* sender);

    void showInterstitialAd();
    void particleEnding();
    void callReviewPopup(float dt);
    // Saves the share picture; its full path, or empty when it could not be made.
    std::string createResultImg();
    void createShareButton();
    void setScoreLabelNew(float y);
    void setBestScoreLabelNew(float y);

    // The share text for a stage and a score (hundredths of a percent).
    static std::string shareText(int stage, int64_t score);
    // The level name of a stage ("LEVEL☆" .. "LEVEL☆☆☆"), clamped into 1..3.
    static std::string levelName(int stage);

    // The platform the layout is made for: the build's own (Linux for the desktop program)
    // unless a test or a port sets another one; read when a layer is built.
    static int targetPlatformSetting();
    static void setTargetPlatformSetting(int platform);

    int getTargetPlatform() const { return targetPlatform_; }
    float getButtonScale() const { return buttonScale_; }

protected:
    ClearLayer() = default;
    template <class T, class I>
    friend T* engine::makeRef(I&&);

    void initPortraitLayout();
    void addStageSelectButton(const engine::Rect& detail);

    int stageNumber_ = 1;
    int64_t scorePoint_ = 0;
    bool clear_ = false;
    std::string filePath_;
    engine::Label* scoreTitleLabel_ = nullptr;
    engine::Label* scoreLabel_ = nullptr;
    engine::Label* scorePtLabel_ = nullptr;
    engine::Label* bestTitleLabel_ = nullptr;
    engine::Label* bestLabel_ = nullptr;
    engine::Label* bestPtLabel_ = nullptr;
    engine::Size winSize_;
    engine::Vec2 center_;
    int targetPlatform_ = 0;
    float buttonScale_ = 1.f;
};

}  // namespace morvek
