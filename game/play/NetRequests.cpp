#include "game/play/NetRequests.h"

#include "game/design/DesignXml.h"
#include "game/play/FarmFacts.h"
#include "game/play/Profile.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioState.h"
#include "gui/OgTextBox.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/QorLog.h"

#include <tinyxml.h>

#include <climits>

namespace Game
{

namespace
{

/** The transport's hold on a shared request: freed by the transport once
    the outcome is delivered, while the request itself lives on with
    whoever else keeps it. */
class SharedNetRequest : public NetRequest
{
public:
    explicit SharedNetRequest(std::shared_ptr<NetRequest> request) : mpRequest(std::move(request))
    {
        setDeleteWhenDone(true);
    }

    void onReply(const TiXmlDocument& reply) override { mpRequest->deliverReply(reply); }
    void onError() override { mpRequest->deliverError(); }

private:
    std::shared_ptr<NetRequest> mpRequest;
};

[[noreturn]] void refuseReply(const std::string& problem)
{
    QOR_THROW(std::string(NetRequests::kHelloPath) + ": " + problem);
}

/// A whole number of an element's attribute; anything else refuses the reply.
int requireWhole(const TiXmlElement& element, const char* name)
{
    const std::string* text = element.Attribute(std::string(name));
    if (!text)
        refuseReply(std::string("\"") + name + "\" missing in " + DesignXml::describeElement(element));
    double value = 0.0;
    // In range before it is cast: a cast of a number beyond the integer's range is undefined.
    if (!DesignXml::parseNumber(*text, value) || !(value >= INT_MIN && value <= INT_MAX) ||
        value != static_cast<double>(static_cast<int>(value)))
        refuseReply(std::string("\"") + name + "\" is not a whole number: \"" + QOR::clipText(*text) + "\" in " +
                    DesignXml::describeElement(element));
    return static_cast<int>(value);
}

}

const std::size_t HelloRequest::kMaxKeyBytes;
const std::size_t HelloRequest::kMaxMessageBytes;
const char* const HelloRequest::kFailureMessage = "Failed to say hello to server!";

HelloRequest::HelloRequest(int profileId) : mProfileId(profileId) {}

void HelloRequest::onReply(const TiXmlDocument& reply)
{
    const TiXmlElement* root = reply.RootElement();
    if (!root)
        refuseReply("no root element");
    const std::string* live = root->Attribute(std::string("live"));
    const std::string* message = root->Attribute(std::string("msg"));
    const std::string* key = root->Attribute(std::string("key"));
    // The key goes into the profile database and later greetings: its text is never repeated in a message.
    if (key && key->size() > kMaxKeyBytes)
        refuseReply("the key is longer than " + std::to_string(kMaxKeyBytes) + " bytes");
    if (message && message->size() > kMaxMessageBytes)
        refuseReply("the message is longer than " + std::to_string(kMaxMessageBytes) + " bytes");
    std::map<int, int> medians;
    for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        const int id = requireWhole(*child, "id");
        medians[id] = requireWhole(*child, "median");
    }
    // Checked whole: only now does anything change.
    mLive = live && live->find("true") != std::string::npos;
    if (message)
        mMessage = VelGui::cleanOutsideText(*message);
    if (key)
        mKey = *key;
    mMedians.swap(medians);
}

void HelloRequest::onError()
{
    QOR::logMessage(QOR::classChannel<HelloRequest>(), "Fail!", QOR::LL_WARNING);
    mMessage = kFailureMessage;
}

const char* const NetRequests::kHelloPath = "/live/hello";
const char* const NetRequests::kScorePath = "/live/score";
const char* const NetRequests::kReleaseBuild = "3";

NetRequests::NetRequests(NetManager* net, bool liveOn, const std::string& publisher)
    : mpNet(net), mLiveOn(liveOn), mPublisher(publisher)
{
}

NetParams NetRequests::helloFields(const Profile& profile, const std::string& publisher)
{
    NetParams fields;
    fields["release_build"] = kReleaseBuild;
    fields["publisher"] = publisher;
    if (!profile.getLiveKey().empty())
        fields["key"] = profile.getLiveKey();
    else
        fields["nick"] = profile.getName();
    return fields;
}

NetParams NetRequests::scoreFields(const std::string& key, int scenarioId, int valuation)
{
    NetParams fields;
    fields["key"] = key;
    fields["scenario"] = std::to_string(scenarioId);
    fields["valuation"] = std::to_string(valuation);
    return fields;
}

std::shared_ptr<HelloRequest> NetRequests::sendHelloRequest(const Profile& profile)
{
    if (!mLiveOn || !mpNet)
        return nullptr;
    std::shared_ptr<HelloRequest> request = std::make_shared<HelloRequest>(profile.getId());
    // The transport frees its hold when it has delivered; the caller keeps the request.
    mpNet->send(kHelloPath, helloFields(profile, mPublisher), new SharedNetRequest(request));
    return request;
}

void NetRequests::sendScoreRequest(const ScenarioState& state)
{
    QOR_ASSERT(state.getScenario().hasGoals());
    if (!mLiveOn || !mpNet)
        return;
    const Profile* profile = dynamic_cast<const Profile*>(state.getProfile());
    const FarmFacts* farm = state.getFarmFacts();
    mpNet->send(kScorePath,
                scoreFields(profile ? profile->getLiveKey() : std::string(), state.getScenario().getId(),
                            farm ? farm->computeFarmValue() : 0),
                nullptr);
}

} // namespace Game
