// The group track every exported group is copied from.
// Written by hand after the names and nesting of sets saved by Live 10.1.7
// and 10.1.9; see TEMPLATE-NOTICE.md beside this file.
// Kept in pieces below 16 KB, the longest literal every compiler takes.

#include "Core/Export/Writers/Ableton/AbletonTemplates.h"

namespace sarnik
{

// Gives the caller a view of one complete XML document whose root is a single GroupTrack; nothing
// is parsed or copied here. The track is neutral: no parent group (TrackGroupId -1), output to the
// master, no devices, sends or envelopes. Its eight slots, ids 0 to 7, match the eight scenes of
// the export template, so a change to the scene count there has to be made here too. The target
// ids run from 1 to 11 and are unique only within this text: two copies in one set would share all
// of them until renumberPointeeIds gives each target its own.
std::string_view abletonGroupTrackTemplate()
{
    // The array is static because the returned view only points at it; a local array would be gone
    // when the function returns. It is declared as an array, not a pointer, so that sizeof below
    // measures the text itself. The raw literal lets the XML keep its quotes unescaped and ends
    // only at the closing parenthesis followed by LIVE and a quote. The XML declaration follows
    // the opening parenthesis directly, since XML allows nothing before it, not even a line break.
    // Adjacent literals are joined into one array, so the text can be split into more pieces
    // without touching the return.
    static constexpr const char text[] =
    R"LIVE(<?xml version="1.0" encoding="UTF-8"?>
<GroupTrack Id="35">
	<LomId Value="0" />
	<LomIdView Value="0" />
	<IsContentSelected Value="false" />
	<EnvelopeModePreferred Value="false" />
	<TrackDelay>
		<Value Value="0" />
		<IsValueSampleBased Value="false" />
	</TrackDelay>
	<Name>
		<EffectiveName Value="Group" />
		<UserName Value="" />
		<Annotation Value="" />
		<MemorizedFirstClipName Value="" />
	</Name>
	<ColorIndex Value="168" />
	<AutomationEnvelopes>
		<Envelopes />
	</AutomationEnvelopes>
	<TrackGroupId Value="-1" />
	<TrackUnfolded Value="true" />
	<DevicesListWrapper LomId="0" />
	<ClipSlotsListWrapper LomId="0" />
	<ViewData Value="{}" />
	<Slots>
		<GroupTrackSlot Id="0">
			<LomId Value="0" />
		</GroupTrackSlot>
		<GroupTrackSlot Id="1">
			<LomId Value="0" />
		</GroupTrackSlot>
		<GroupTrackSlot Id="2">
			<LomId Value="0" />
		</GroupTrackSlot>
		<GroupTrackSlot Id="3">
			<LomId Value="0" />
		</GroupTrackSlot>
		<GroupTrackSlot Id="4">
			<LomId Value="0" />
		</GroupTrackSlot>
		<GroupTrackSlot Id="5">
			<LomId Value="0" />
		</GroupTrackSlot>
		<GroupTrackSlot Id="6">
			<LomId Value="0" />
		</GroupTrackSlot>
		<GroupTrackSlot Id="7">
			<LomId Value="0" />
		</GroupTrackSlot>
	</Slots>
	<DeviceChain>
		<AutomationLanes>
			<AutomationLanes>
				<AutomationLane Id="0">
					<SelectedDevice Value="0" />
					<SelectedEnvelope Value="0" />
					<IsContentSelected Value="false" />
					<LaneHeight Value="68" />
				</AutomationLane>
			</AutomationLanes>
			<AreAdditionalAutomationLanesFolded Value="false" />
		</AutomationLanes>
		<ClipEnvelopeChooserViewState>
			<SelectedDevice Value="0" />
			<SelectedEnvelope Value="0" />
			<PreferModulationVisible Value="false" />
		</ClipEnvelopeChooserViewState>
		<AudioInputRouting>
			<Target Value="AudioIn/External/S0" />
			<UpperDisplayString Value="Ext. In" />
			<LowerDisplayString Value="1/2" />
		</AudioInputRouting>
		<MidiInputRouting>
			<Target Value="MidiIn/External.All/-1" />
			<UpperDisplayString Value="Ext: All Ins" />
			<LowerDisplayString Value="" />
		</MidiInputRouting>
		<AudioOutputRouting>
			<Target Value="AudioOut/Master" />
			<UpperDisplayString Value="Master" />
			<LowerDisplayString Value="" />
		</AudioOutputRouting>
		<MidiOutputRouting>
			<Target Value="MidiOut/None" />
			<UpperDisplayString Value="None" />
			<LowerDisplayString Value="" />
		</MidiOutputRouting>
		<Mixer>
			<LomId Value="0" />
			<LomIdView Value="0" />
			<IsExpanded Value="true" />
			<On>
				<LomId Value="0" />
				<Manual Value="true" />
				<AutomationTarget Id="1">
					<LockEnvelope Value="0" />
				</AutomationTarget>
				<MidiCCOnOffThresholds>
					<Min Value="64" />
					<Max Value="127" />
				</MidiCCOnOffThresholds>
			</On>
			<ParametersListWrapper LomId="0" />
			<LastSelectedTimeableIndex Value="2" />
			<LastSelectedClipEnvelopeIndex Value="0" />
			<LastPresetRef>
				<Value />
			</LastPresetRef>
			<LockedScripts />
			<IsFolded Value="false" />
			<ShouldShowPresetName Value="false" />
			<UserName Value="" />
			<Annotation Value="" />
			<SourceContext>
				<Value />
			</SourceContext>
			<Sends />
			<Speaker>
				<LomId Value="0" />
				<Manual Value="true" />
				<AutomationTarget Id="2">
					<LockEnvelope Value="0" />
				</AutomationTarget>
				<MidiCCOnOffThresholds>
					<Min Value="64" />
					<Max Value="127" />
				</MidiCCOnOffThresholds>
			</Speaker>
			<SoloSink Value="false" />
			<PanMode Value="0" />
			<Pan>
				<LomId Value="0" />
				<Manual Value="0" />
				<MidiControllerRange>
					<Min Value="-1" />
					<Max Value="1" />
				</MidiControllerRange>
				<AutomationTarget Id="3">
					<LockEnvelope Value="0" />
				</AutomationTarget>
				<ModulationTarget Id="4">
					<LockEnvelope Value="0" />
				</ModulationTarget>
			</Pan>
			<SplitStereoPanL>
				<LomId Value="0" />
				<Manual Value="-1" />
				<MidiControllerRange>
					<Min Value="-1" />
					<Max Value="1" />
				</MidiControllerRange>
				<AutomationTarget Id="5">
					<LockEnvelope Value="0" />
				</AutomationTarget>
				<ModulationTarget Id="6">
					<LockEnvelope Value="0" />
				</ModulationTarget>
			</SplitStereoPanL>
			<SplitStereoPanR>
				<LomId Value="0" />
				<Manual Value="1" />
				<MidiControllerRange>
					<Min Value="-1" />
					<Max Value="1" />
				</MidiControllerRange>
				<AutomationTarget Id="7">
					<LockEnvelope Value="0" />
				</AutomationTarget>
				<ModulationTarget Id="8">
					<LockEnvelope Value="0" />
				</ModulationTarget>
			</SplitStereoPanR>
			<Volume>
				<LomId Value="0" />
				<Manual Value="1" />
				<MidiControllerRange>
					<Min Value="0.0003162277571" />
					<Max Value="1.99526238" />
				</MidiControllerRange>
				<AutomationTarget Id="9">
					<LockEnvelope Value="0" />
				</AutomationTarget>
				<ModulationTarget Id="10">
					<LockEnvelope Value="0" />
				</ModulationTarget>
			</Volume>
			<ViewStateSesstionTrackWidth Value="93" />
			<CrossFadeState>
				<LomId Value="0" />
				<Manual Value="1" />
				<AutomationTarget Id="11">
					<LockEnvelope Value="0" />
				</AutomationTarget>
			</CrossFadeState>
			<SendsListWrapper LomId="0" />
		</Mixer>
		<DeviceChain>
			<Devices />
		</DeviceChain>
	</DeviceChain>
</GroupTrack>
)LIVE";
    // sizeof also counts the null character that ends the literal, so one is taken off: a literal
    // of two characters has a sizeof of 3 and gives a view of length 2. Without the subtraction
    // the view would hand a null character to its reader after the closing tag. The length is
    // fixed at compile time and follows every edit of the text.
    return {text, sizeof (text) - 1};
}

} // namespace sarnik
