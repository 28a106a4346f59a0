-- A realistic request mix of the game against seeded accounts: logins, statistics, leaderboards,
-- opponent searches, match starts and their results. ACCOUNTS names the file of "id phone token
-- opponent" lines written by service_bench_seed. Results are reported for the matches the seeder
-- opened long enough ago to count (each reporter once, split between wrk's four threads); matches
-- are started by other accounts, each once (its last match settled, as a player starts the next). Requests come through a proxy the service trusts, four
-- accounts to a client address, as players behind their home connections.

local prefix = "/games/Orvand_Kettle/import/"
local accounts = {}
local starters = {}     -- this thread's accounts that start a match, once each
local all_starters = {} -- everyone's, once this thread's have all started
local reporters = {}    -- this thread's accounts with a match waiting for its result
-- The warm-up run reports from the front of the list, the measured run from the back, so neither
-- reports a match the other already settled.
local warm_up = os.getenv("WARM_UP") == "1"
local threads = {}
local wrk_threads = 4
-- Globals, so that done() can read them from each thread.
sent = {}               -- requests per endpoint
replies = { 0, 0, 0 }   -- status 1, status 0, HTTP status other than 200

local function load_accounts()
  local n, paired, unpaired = 0, 0, 0
  for line in io.lines(os.getenv("ACCOUNTS")) do
    local id, phone, token, opponent = line:match("(%d+) (%d+) (%x+) (%d+)")
    local client = math.floor(n / 4)
    local a = { id = id, phone = phone, token = token, opponent = opponent,
                address = string.format("10.%d.%d.%d", math.floor(client / 65536) % 256,
                                        math.floor(client / 256) % 256, client % 256) }
    accounts[#accounts + 1] = a
    if opponent == "0" then
      all_starters[#all_starters + 1] = a
      if unpaired % wrk_threads == id_of_thread - 1 then starters[#starters + 1] = a end
      unpaired = unpaired + 1
    else
      if paired % wrk_threads == id_of_thread - 1 then reporters[#reporters + 1] = a end
      paired = paired + 1
    end
    n = n + 1
  end
end

local function any_account()
  return accounts[math.random(#accounts)]
end

local function next_from(list)
  if warm_up then return table.remove(list, 1) end
  return table.remove(list)
end

local function next_starter()
  return next_from(starters) or all_starters[math.random(#all_starters)]
end

-- Weights of the mix, out of 100.
local mix = {
  { 15, "openGame" }, { 20, "getMyInfo" }, { 20, "getBoard" }, { 15, "getUsers2" },
  { 15, "startGame" }, { 15, "gameData" },
}

local function pick()
  local r = math.random(100)
  for _, entry in ipairs(mix) do
    r = r - entry[1]
    if r <= 0 then return entry[2] end
  end
end

local function target(name, a)
  if name == "openGame" then
    return prefix .. "openGame&phone_id=" .. a.id .. "_" .. a.phone .. "&hash=" .. a.token
  elseif name == "getMyInfo" then
    return prefix .. "getMyInfo&user_id=" .. a.id .. "&phone_id=" .. a.phone .. "&hash=" .. a.token
  elseif name == "getBoard" then
    local page = math.random(10) == 1 and math.random(1000) or 1
    return prefix .. "getBoard&user_id=" .. a.id .. "&page=" .. page .. "&hash=" .. a.token
  elseif name == "getUsers2" then
    return prefix .. "getUsers2&user_id=" .. a.id .. "&score_limit=200&hash=" .. a.token
  end
end

function setup(thread)
  thread:set("id", #threads + 1)
  threads[#threads + 1] = thread
end

function init(args)
  math.randomseed(os.time() + id * 7919)
  id_of_thread = id
  load_accounts()
end

function request()
  local name = pick()
  local path, a
  if name == "gameData" and #reporters > 0 then
    a = next_from(reporters)
    local own, other = 5, math.random(0, 4)
    if math.random(2) == 1 then own, other = other, own end
    path = prefix .. "gameData&user_ids=" .. a.id .. "," .. a.opponent .. "&baskets=" .. own .. "," ..
           other .. "&phone_id=" .. a.phone .. "&hash=" .. a.token
  elseif name == "startGame" or name == "gameData" then
    name = "startGame"
    a = next_starter()
    local b = any_account()
    if a.id == b.id then b = accounts[(math.random(#accounts - 1) % #accounts) + 1] end
    path = prefix .. "startGame&user_id=" .. a.id .. "&other_user=" .. b.id .. "&phone_id=" .. a.phone ..
           "&hash=" .. a.token
  else
    a = any_account()
    path = target(name, a)
  end
  sent[name] = (sent[name] or 0) + 1
  return wrk.format("GET", path, { ["X-Forwarded-For"] = a.address })
end

function response(status, headers, body)
  if status ~= 200 then
    replies[3] = replies[3] + 1
  elseif body:find('"status":1', 1, true) then
    replies[1] = replies[1] + 1
  else
    replies[2] = replies[2] + 1
  end
end

function done(summary, latency, requests)
  local per_endpoint, total = {}, { 0, 0, 0 }
  for _, thread in ipairs(threads) do
    for name, n in pairs(thread:get("sent")) do per_endpoint[name] = (per_endpoint[name] or 0) + n end
    local r = thread:get("replies")
    for i = 1, 3 do total[i] = total[i] + r[i] end
  end
  local names = {}
  for name in pairs(per_endpoint) do names[#names + 1] = name end
  table.sort(names)
  for _, name in ipairs(names) do io.write(string.format("  %-10s %9d requests\n", name, per_endpoint[name])) end
  io.write(string.format("  replies: %d status 1, %d status 0, %d not HTTP 200\n", total[1], total[2], total[3]))
  io.write(string.format("RESULT requests=%d requests_per_s=%.0f p50_ms=%.2f p99_ms=%.2f max_ms=%.1f errors=%d\n",
    summary.requests, summary.requests / (summary.duration / 1e6), latency:percentile(50) / 1000, latency:percentile(99) / 1000,
    latency.max / 1000,
    summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.status +
    summary.errors.timeout))
end
