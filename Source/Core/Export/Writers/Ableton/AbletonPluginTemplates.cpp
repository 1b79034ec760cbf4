// The plugin devices every exported plugin is copied from: a VST3 device, an
// Audio Unit device and a VST2 device, each with its device and preset
// elements at their defaults and every target id 0, since the writer gives
// them anew.
// Written by hand after the names and nesting of sets saved by Live 10.1.7
// and 10.1.9; see TEMPLATE-NOTICE.md beside this file.
// Kept in pieces below 16 KB, the longest literal every compiler takes.

#include "Core/Export/Writers/Ableton/AbletonTemplates.h"

namespace sarnik
{

// Returns one fixed XML text that holds three device prototypes under a single root element, in
// the order VST3, Audio Unit, VST2. The text is joined from raw literals at compile time and the
// function only wraps it in a view, so a call allocates nothing, parses nothing and cannot fail.
// The first and third prototypes share the tag `PluginDevice`, so a reader has to tell them apart
// by position or by the child of `PluginDesc`: `Vst3PluginInfo` in one, `VstPluginInfo` in the
// other. The target ids repeat as 0 and must be made unique in each copy before it joins a set.
std::string_view abletonPluginTemplates()
{
    // The array is static because the returned view points into it; a local array would be gone
    // once the function returns. It is declared as an array, not a pointer, so that `sizeof` below
    // yields the text's length. Adjacent literals are joined without a separator, so each piece
    // carries its own closing line break. The `LIVE` delimiter lets quotes and brackets stand
    // unescaped, but a piece must not contain the closing sequence of bracket, `LIVE` and quote.
    // The XML declaration has to be the very first characters, so nothing, not even a blank, may
    // go before it.
    static constexpr const char text[] =
    R"LIVE(<?xml version="1.0" encoding="UTF-8"?>
<AbletonPluginTemplates Creator="Ableton Live 10.1.9">
)LIVE"
    R"LIVE(	<PluginDevice Id="0">
		<LomId Value="0" />
		<LomIdView Value="0" />
		<IsExpanded Value="false" />
		<On>
			<LomId Value="0" />
			<Manual Value="true" />
			<AutomationTarget Id="0">
				<LockEnvelope Value="0" />
			</AutomationTarget>
			<MidiCCOnOffThresholds>
				<Min Value="64" />
				<Max Value="127" />
			</MidiCCOnOffThresholds>
		</On>
		<ParametersListWrapper LomId="0" />
		<LastSelectedTimeableIndex Value="0" />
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
		<PluginDesc>
			<Vst3PluginInfo Id="0">
				<WinPosX Value="-2147483648" />
				<WinPosY Value="-2147483648" />
				<Preset>
					<Vst3Preset Id="32">
						<OverwriteProtectionNumber Value="2561" />
						<ParameterSettings />
						<IsOn Value="true" />
						<PowerMacroControlIndex Value="-1" />
						<PowerMacroMappingRange>
							<Min Value="64" />
							<Max Value="127" />
						</PowerMacroMappingRange>
						<IsFolded Value="false" />
						<StoredAllParameters Value="true" />
						<DeviceLomId Value="0" />
						<DeviceViewLomId Value="0" />
						<IsOnLomId Value="0" />
						<ParametersListWrapperLomId Value="0" />
						<Uid>
							<Fields.0 Value="0" />
							<Fields.1 Value="0" />
							<Fields.2 Value="0" />
							<Fields.3 Value="0" />
						</Uid>
						<DeviceType Value="2" />
						<ProcessorState></ProcessorState>
						<ControllerState></ControllerState>
						<Name Value="" />
						<PresetRef />
					</Vst3Preset>
				</Preset>
				<Name Value="" />
				<Uid>
					<Fields.0 Value="0" />
					<Fields.1 Value="0" />
					<Fields.2 Value="0" />
					<Fields.3 Value="0" />
				</Uid>
				<DeviceType Value="2" />
			</Vst3PluginInfo>
		</PluginDesc>
		<MpeEnabled Value="false" />
		<ParameterList />
		<AxisX>
			<LomId Value="0" />
			<Manual Value="0" />
			<MidiControllerRange>
				<Min Value="0" />
				<Max Value="1" />
			</MidiControllerRange>
			<AutomationTarget Id="0">
				<LockEnvelope Value="0" />
			</AutomationTarget>
			<ModulationTarget Id="0">
				<LockEnvelope Value="0" />
			</ModulationTarget>
		</AxisX>
		<AxisY>
			<LomId Value="0" />
			<Manual Value="0" />
			<MidiControllerRange>
				<Min Value="0" />
				<Max Value="1" />
			</MidiControllerRange>
			<AutomationTarget Id="0">
				<LockEnvelope Value="0" />
			</AutomationTarget>
			<ModulationTarget Id="0">
				<LockEnvelope Value="0" />
			</ModulationTarget>
		</AxisY>
		<SideChain>
			<OnOff>
				<LomId Value="0" />
				<Manual Value="false" />
				<AutomationTarget Id="0">
					<LockEnvelope Value="0" />
				</AutomationTarget>
				<MidiCCOnOffThresholds>
					<Min Value="64" />
					<Max Value="127" />
				</MidiCCOnOffThresholds>
			</OnOff>
			<RoutedInput>
				<Routable>
					<Target Value="AudioIn/None" />
					<UpperDisplayString Value="No Output" />
					<LowerDisplayString Value="" />
					<MpeSettings>
						<ZoneType Value="0" />
						<FirstNoteChannel Value="1" />
						<LastNoteChannel Value="15" />
					</MpeSettings>
				</Routable>
				<Volume>
					<LomId Value="0" />
					<Manual Value="1" />
					<MidiControllerRange>
						<Min Value="0.0003162277571" />
						<Max Value="1.99526238" />
					</MidiControllerRange>
					<AutomationTarget Id="0">
						<LockEnvelope Value="0" />
					</AutomationTarget>
					<ModulationTarget Id="0">
						<LockEnvelope Value="0" />
					</ModulationTarget>
				</Volume>
			</RoutedInput>
			<DryWet>
				<LomId Value="0" />
				<Manual Value="1" />
				<MidiControllerRange>
					<Min Value="0" />
					<Max Value="1" />
				</MidiControllerRange>
				<AutomationTarget Id="0">
					<LockEnvelope Value="0" />
				</AutomationTarget>
				<ModulationTarget Id="0">
					<LockEnvelope Value="0" />
				</ModulationTarget>
			</DryWet>
		</SideChain>
	</PluginDevice>
)LIVE"
    R"LIVE(	<AuPluginDevice Id="0">
		<LomId Value="0" />
		<LomIdView Value="0" />
		<IsExpanded Value="false" />
		<On>
			<LomId Value="0" />
			<Manual Value="true" />
			<AutomationTarget Id="0">
				<LockEnvelope Value="0" />
			</AutomationTarget>
			<MidiCCOnOffThresholds>
				<Min Value="64" />
				<Max Value="127" />
			</MidiCCOnOffThresholds>
		</On>
		<ParametersListWrapper LomId="0" />
		<LastSelectedTimeableIndex Value="0" />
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
		<PluginDesc>
			<AuPluginInfo Id="0">
				<WinPosX Value="-2147483648" />
				<WinPosY Value="-2147483648" />
				<ComponentType Value="0" />
				<ComponentSubType Value="0" />
				<ComponentManufacturer Value="0" />
				<Name Value="" />
				<Manufacturer Value="" />
				<ParameterCount Value="0" />
				<Preset>
					<AuPreset Id="0">
						<OverwriteProtectionNumber Value="2561" />
						<ParameterSettings />
						<IsOn Value="true" />
						<PowerMacroControlIndex Value="-1" />
						<PowerMacroMappingRange>
							<Min Value="64" />
							<Max Value="127" />
						</PowerMacroMappingRange>
						<IsFolded Value="false" />
						<StoredAllParameters Value="true" />
						<DeviceLomId Value="0" />
						<DeviceViewLomId Value="0" />
						<IsOnLomId Value="0" />
						<ParametersListWrapperLomId Value="0" />
						<Buffer></Buffer>
						<PresetRef />
						<Name Value="" />
						<Manufacturer Value="0" />
						<SubType Value="0" />
						<Type Value="0" />
					</AuPreset>
				</Preset>
				<IsUnusable Value="false" />
			</AuPluginInfo>
		</PluginDesc>
		<MpeEnabled Value="false" />
		<ParameterList />
		<AxisX>
			<LomId Value="0" />
			<Manual Value="0" />
			<MidiControllerRange>
				<Min Value="0" />
				<Max Value="1" />
			</MidiControllerRange>
			<AutomationTarget Id="0">
				<LockEnvelope Value="0" />
			</AutomationTarget>
			<ModulationTarget Id="0">
				<LockEnvelope Value="0" />
			</ModulationTarget>
		</AxisX>
		<AxisY>
			<LomId Value="0" />
			<Manual Value="0" />
			<MidiControllerRange>
				<Min Value="0" />
				<Max Value="1" />
			</MidiControllerRange>
			<AutomationTarget Id="0">
				<LockEnvelope Value="0" />
			</AutomationTarget>
			<ModulationTarget Id="0">
				<LockEnvelope Value="0" />
			</ModulationTarget>
		</AxisY>
		<SideChain>
			<OnOff>
				<LomId Value="0" />
				<Manual Value="false" />
				<AutomationTarget Id="0">
					<LockEnvelope Value="0" />
				</AutomationTarget>
				<MidiCCOnOffThresholds>
					<Min Value="64" />
					<Max Value="127" />
				</MidiCCOnOffThresholds>
			</OnOff>
			<RoutedInput>
				<Routable>
					<Target Value="AudioIn/None" />
					<UpperDisplayString Value="No Output" />
					<LowerDisplayString Value="" />
					<MpeSettings>
						<ZoneType Value="0" />
						<FirstNoteChannel Value="1" />
						<LastNoteChannel Value="15" />
					</MpeSettings>
				</Routable>
				<Volume>
					<LomId Value="0" />
					<Manual Value="1" />
					<MidiControllerRange>
						<Min Value="0.0003162277571" />
						<Max Value="1.99526238" />
					</MidiControllerRange>
					<AutomationTarget Id="0">
						<LockEnvelope Value="0" />
					</AutomationTarget>
					<ModulationTarget Id="0">
						<LockEnvelope Value="0" />
					</ModulationTarget>
				</Volume>
			</RoutedInput>
			<DryWet>
				<LomId Value="0" />
				<Manual Value="1" />
				<MidiControllerRange>
					<Min Value="0" />
					<Max Value="1" />
				</MidiControllerRange>
				<AutomationTarget Id="0">
					<LockEnvelope Value="0" />
				</AutomationTarget>
				<ModulationTarget Id="0">
					<LockEnvelope Value="0" />
				</ModulationTarget>
			</DryWet>
		</SideChain>
	</AuPluginDevice>
)LIVE"
    R"LIVE(	<PluginDevice Id="0">
		<LomId Value="0" />
		<LomIdView Value="0" />
		<IsExpanded Value="true" />
		<On>
			<LomId Value="0" />
			<Manual Value="true" />
			<AutomationTarget Id="0">
				<LockEnvelope Value="0" />
			</AutomationTarget>
			<MidiCCOnOffThresholds>
				<Min Value="64" />
				<Max Value="127" />
			</MidiCCOnOffThresholds>
		</On>
		<ParametersListWrapper LomId="0" />
		<LastSelectedTimeableIndex Value="0" />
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
		<PluginDesc>
			<VstPluginInfo Id="0">
				<WinPosX Value="-2147483648" />
				<WinPosY Value="-2147483648" />
				<Dir>
					<Type Value="3" />
					<Data />
				</Dir>
				<FileName Value="" />
				<PlugName Value="" />
				<UniqueId Value="0" />
				<Inputs Value="0" />
				<Outputs Value="0" />
				<NumberOfParameters Value="0" />
				<NumberOfPrograms Value="1" />
				<Flags Value="67110150" />
				<Preset>
					<VstPreset Id="34">
						<OverwriteProtectionNumber Value="2561" />
						<ParameterSettings />
						<IsOn Value="true" />
						<PowerMacroControlIndex Value="-1" />
						<PowerMacroMappingRange>
							<Min Value="64" />
							<Max Value="127" />
						</PowerMacroMappingRange>
						<IsFolded Value="false" />
						<StoredAllParameters Value="true" />
						<DeviceLomId Value="0" />
						<DeviceViewLomId Value="0" />
						<IsOnLomId Value="0" />
						<ParametersListWrapperLomId Value="0" />
						<Type Value="1178747752" />
						<ProgramCount Value="1" />
						<ParameterCount Value="0" />
						<ProgramNumber Value="0" />
						<Buffer></Buffer>
						<Name Value="" />
						<PluginVersion Value="1" />
						<UniqueId Value="0" />
						<ByteOrder Value="2" />
						<PresetRef />
					</VstPreset>
				</Preset>
				<Version Value="65536" />
				<VstVersion Value="2400" />
				<IsShellClient Value="false" />
				<Category Value="1" />
				<PresetDirectory>
					<Type Value="0" />
					<Data />
				</PresetDirectory>
			</VstPluginInfo>
		</PluginDesc>
		<MpeEnabled Value="false" />
		<ParameterList />
		<AxisX>
			<LomId Value="0" />
			<Manual Value="0" />
			<MidiControllerRange>
				<Min Value="0" />
				<Max Value="1" />
			</MidiControllerRange>
			<AutomationTarget Id="0">
				<LockEnvelope Value="0" />
			</AutomationTarget>
			<ModulationTarget Id="0">
				<LockEnvelope Value="0" />
			</ModulationTarget>
		</AxisX>
		<AxisY>
			<LomId Value="0" />
			<Manual Value="0" />
			<MidiControllerRange>
				<Min Value="0" />
				<Max Value="1" />
			</MidiControllerRange>
			<AutomationTarget Id="0">
				<LockEnvelope Value="0" />
			</AutomationTarget>
			<ModulationTarget Id="0">
				<LockEnvelope Value="0" />
			</ModulationTarget>
		</AxisY>
		<SideChain>
			<OnOff>
				<LomId Value="0" />
				<Manual Value="false" />
				<AutomationTarget Id="0">
					<LockEnvelope Value="0" />
				</AutomationTarget>
				<MidiCCOnOffThresholds>
					<Min Value="64" />
					<Max Value="127" />
				</MidiCCOnOffThresholds>
			</OnOff>
			<RoutedInput>
				<Routable>
					<Target Value="AudioIn/None" />
					<UpperDisplayString Value="No Output" />
					<LowerDisplayString Value="" />
					<MpeSettings>
						<ZoneType Value="0" />
						<FirstNoteChannel Value="1" />
						<LastNoteChannel Value="15" />
					</MpeSettings>
				</Routable>
				<Volume>
					<LomId Value="0" />
					<Manual Value="1" />
					<MidiControllerRange>
						<Min Value="0.0003162277571" />
						<Max Value="1.99526238" />
					</MidiControllerRange>
					<AutomationTarget Id="0">
						<LockEnvelope Value="0" />
					</AutomationTarget>
					<ModulationTarget Id="0">
						<LockEnvelope Value="0" />
					</ModulationTarget>
				</Volume>
			</RoutedInput>
			<DryWet>
				<LomId Value="0" />
				<Manual Value="1" />
				<MidiControllerRange>
					<Min Value="0" />
					<Max Value="1" />
				</MidiControllerRange>
				<AutomationTarget Id="0">
					<LockEnvelope Value="0" />
				</AutomationTarget>
				<ModulationTarget Id="0">
					<LockEnvelope Value="0" />
				</ModulationTarget>
			</DryWet>
		</SideChain>
	</PluginDevice>
)LIVE"
    R"LIVE(</AbletonPluginTemplates>
)LIVE"
    ;
    // `sizeof` counts the terminating zero that the compiler adds after the last piece, and the
    // view must not include it, as a zero is no legal XML character. A text of three characters
    // sits in an array of four, and 4 - 1 gives a view of 3. The length is a compile-time
    // constant, so no scan of the long text is needed and new pieces are counted by themselves.
    // With `text` as a pointer this would give the size of the pointer less one, cutting the
    // document off after a few characters.
    return { text, sizeof (text) - 1 };
}

} // namespace sarnik
