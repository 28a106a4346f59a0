-- The rank look-up alone: "getMyInfo" (statistics with the player's position) for random accounts.
local accounts = {}

function setup(thread)
end

function init(args)
  math.randomseed(os.time())
  for line in io.lines(os.getenv("ACCOUNTS")) do
    local id, phone, token = line:match("(%d+) (%d+) (%x+)")
    accounts[#accounts + 1] = "/games/Orvand_Kettle/import/getMyInfo&user_id=" .. id .. "&phone_id=" .. phone ..
                              "&hash=" .. token
  end
end

function request()
  return wrk.format("GET", accounts[math.random(#accounts)])
end

function done(summary, latency, requests)
  io.write(string.format("RESULT requests=%d requests_per_s=%.0f p50_ms=%.2f p99_ms=%.2f max_ms=%.1f errors=%d\n",
    summary.requests, summary.requests / (summary.duration / 1e6), latency:percentile(50) / 1000, latency:percentile(99) / 1000,
    latency.max / 1000,
    summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.status +
    summary.errors.timeout))
end
