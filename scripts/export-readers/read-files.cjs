// Reads exported files with the npm packages dawproject-typescript and ts-flp:
//
//     node read-files.cjs LIST OUTPUT
//
// LIST is a JSON array of file paths (.dawproject and .flp); OUTPUT receives a
// JSON object with what each package read of each file, or the error it gave.
// The packages print their complaints to the console; they are kept per file
// so that they do not mix with the output.
"use strict";

const fs = require("fs");
const dawproject = require("dawproject-typescript");
const flp = require("ts-flp");

function message(error) {
  return String((error && error.message) || error).split("\n")[0];
}

/** Every object below the value once, following arrays and fields. */
function walk(value, visit, seen = new Set()) {
  if (value === null || typeof value !== "object" || seen.has(value)) return;
  seen.add(value);
  visit(value);
  for (const key of Object.keys(value)) if (key !== "track") walk(value[key], visit, seen);
}

function trackCount(lanes) {
  let count = 0;
  for (const lane of lanes || [])
    if (lane instanceof dawproject.Track) count += 1 + trackCount(lane.tracks);
  return count;
}

function masterCount(lanes) {
  let count = 0;
  for (const lane of lanes || [])
    if (lane instanceof dawproject.Track)
      count += (lane.channel && String(lane.channel.role) === "master" ? 1 : 0) + masterCount(lane.tracks);
  return count;
}

/** The names of the devices on the channels of the tracks, nested tracks included. */
function deviceNames(lanes, into) {
  for (const lane of lanes || [])
    if (lane instanceof dawproject.Track) {
      for (const device of (lane.channel && lane.channel.devices) || []) into.push(String(device.deviceName));
      deviceNames(lane.tracks, into);
    }
  return into;
}

async function readDawProject(bytes) {
  const facts = {};
  try {
    const project = await dawproject.DawProject.loadProject(bytes);
    facts.tracks = trackCount(project.structure);
    facts.masterTracks = masterCount(project.structure);
    facts.plugins = deviceNames(project.structure, []);
    let notes = 0;
    let markers = 0;
    walk(project.arrangement, (object) => {
      if (object instanceof dawproject.Notes) notes += object.notes.length;
      if (object instanceof dawproject.Markers) markers += object.markers.length;
    });
    facts.notes = notes;
    facts.markers = markers;
    const transport = project.transport || {};
    facts.tempo = transport.tempo ? transport.tempo.value : null;
    facts.numerator = transport.timeSignature ? transport.timeSignature.numerator : null;
    facts.denominator = transport.timeSignature ? transport.timeSignature.denominator : null;
    const tempoPoints = project.arrangement && project.arrangement.tempoAutomation;
    facts.tempoPoints = tempoPoints ? tempoPoints.points.length : 0;
  } catch (error) {
    facts.projectError = message(error);
  }
  try {
    await dawproject.DawProject.loadMetadata(bytes);
  } catch (error) {
    facts.metadataError = message(error);
  }
  return facts;
}

function readFlStudio(bytes) {
  const facts = {};
  try {
    const parsed = flp.parseFlp(Buffer.from(bytes));
    const meta = flp.readProjectMeta(parsed);
    facts.name = meta.name;
    facts.tempo = meta.bpm;
    facts.version = flp.getFlVersion(parsed);
    facts.ppq = flp.getPPQ(parsed);
    facts.plugins = flp.listPlugins(parsed).map((plugin) => plugin.name);
    facts.samples = flp.listSamples(parsed).map((sample) => sample.path);
  } catch (error) {
    facts.error = message(error);
  }
  return facts;
}

async function main() {
  const [list, output] = process.argv.slice(2);
  const results = {};
  const said = [];
  for (const name of ["log", "warn", "error", "info", "debug"])
    console[name] = (...parts) => said.push(parts.map(String).join(" "));
  for (const path of JSON.parse(fs.readFileSync(list, "utf8"))) {
    said.length = 0;
    const bytes = new Uint8Array(fs.readFileSync(path));
    const facts = path.endsWith(".flp") ? readFlStudio(bytes) : await readDawProject(bytes);
    facts.said = said.slice();
    results[path] = facts;
  }
  fs.writeFileSync(output, JSON.stringify(results, null, 1));
}

main().catch((error) => {
  process.stderr.write("read-files: " + message(error) + "\n");
  process.exit(2);
});
